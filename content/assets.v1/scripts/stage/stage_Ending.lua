-- The ending, reached when the boss falls: three short pages, then the save and the title.
-- Nothing here follows a camera: the movies are placed in screen pixels.
stage_Ending = {
  object_name = "エンディング",  -- "Ending"
  object_tag = "Stage",
  object_layer = LAYER_STAGE,
  object_activity = ACTIVE,
  components = {
    Transform = {},
    -- Pages in order: "title" the movie, "bgm" its music (none: the old music fades over
    -- "prevFade" seconds), "se" a sound effect (none: the previous one stops).
    EndingController = {
      { title = "assets.v1/movies/ending1", bgm = "assets.v1/sounds/bgm/ending", prevFade = 0.5 },
      { title = "assets.v1/movies/ending2", bgm = "assets.v1/sounds/bgm/ending", prevFade = 0.5,
        se = "assets.v1/sounds/se/jingle_last_battle_end" },
      { title = "assets.v1/movies/ending3", prevFade = 1.0 },
    },
    -- The 960 x 540 pages fill the screen from its top left, at a depth the movie's projection
    -- keeps (0.1 to 100; z left out would be 0, in front of it, and nothing would show).
    MovieRenderer = { frameBufferCount = 4, position = { x = 0, y = 0, z = 50 } },
  },
  -- Built last entry first: the screen camera, then the UI tree (the question after a save
  -- that failed).
  children = {
    { base_script = "ui_root_ending" },
    { base_script = "ui_camera" },
  },
}
