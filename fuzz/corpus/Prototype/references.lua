stage_F = { object_name = 'stage', object_activity = 1, object_layer = 1,
  components = { Transform = {} },
  children = { { base_script = 'area_F' }, { base_script = 'area_G' }, { base_script = 'area_H' } } }
area_F = { object_name = 'visitor', object_activity = 1, object_layer = 4,
  components = { Transform = {}, Kinematics = { mass = 1 }, StrangerController = { exitState = 'gone', duration = { 1, -2 } },
    EnemyController = { initState = 'exitState', stateMachine = { exitState = { changeState = {
      { state = 'gone', condition = { { { compare = 5, target = 3, value = 0/0, type = 1e308 } }, 7, { 'x' } } } } },
      gone = { changeState = { { state = 'nowhere', condition = { { { compare = 1e39, targt = -1 } } } } } } } } } }
area_G = { object_name = 'gate', object_activity = 1, object_layer = 2,
  components = { Transform = {}, GimmickActivateObject = { target = 'door', target_offset = { x = 1/0 } } },
  children = { { base_script = 'terrain_template', object_tag = 'door' },
    { base_script = 'terrain_template', components = { GimmickActivateObject = {} } } } }
area_H = { object_name = 'counter', object_activity = 1, object_layer = 2048,
  components = { Transform = {}, UIQuestNumberDisplay = { label_now_quest_count = 'now', label_total_quest_count = '',
    sprite_arrow_up = 'up', sprite_arrow_down = 'up' }, UISlider = { foreground = 'up', thumb = 'now', value = -3 } },
  children = { { base_script = 'terrain_template', object_tag = 'now', components = { FontRenderer = { text = 'x' } } },
    { base_script = 'terrain_template', object_tag = 'up', components = { SpriteRenderer = {} } } } }
