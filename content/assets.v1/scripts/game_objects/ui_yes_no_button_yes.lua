-- The dialog's "Yes" button: full light while selected, dimmed otherwise; a click asks its
-- frame to close with it as the answer's origin.
ui_yes_no_button_yes = {
  object_name = "はい",           -- "Yes"
  object_tag = "select_yes",
  object_layer = LAYER_MENU,
  object_activity = ACTIVE,
  components = {
    Transform = { position = { x = -80, y = -35, z = 1.2 } },
    SpriteRenderer = { renderingCamera = "UICamera" },
    TextureAtlas = { atlasName = "ui_dialog_yes" },
    UIButtonKeys = { right = "select_no" },
    UIButtonMessage = { trigger = 0, target = "PresetTarget_UIFrame", closing = {} },
    -- Unselected dimmed to 40 %, selected at full light: the choice stands out at a glance.
    TweenColor = { from = { a = 255, r = 100, g = 100, b = 100 }, to = { a = 255, r = 255, g = 255, b = 255 },
                   duration = 0.1, factor = 0 },
    UITriggerTween = { trigger = 11, direction = 1 },
  },
  children = {
    { base_script = "ui_part", object_name = "はい", -- "Yes"
      components = {
        Transform = { position = { x = 0, y = 14, z = 1 } },  -- text hangs from its top: half a line up centres it
        FontRenderer = { renderingCamera = "UICamera", font = 0, alignment = 1, size = { width = 96, height = 28 }, text = "はい" },
      } },
  },
}
