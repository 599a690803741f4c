-- Asked when a save could not be written (at home, after the ending): yes tries again.
ui_save_failed_yes_no = {
  object_name = "セーブ失敗",     -- "Save failed"
  object_tag = "ui_save_failed_yes_no",
  object_layer = LAYER_MENU,
  object_activity = INACTIVE,
  components = {
    Transform = { position = { x = 480, y = 270, z = 1 } },
    UIFrameCommonYesNo = {
      close_pad = 32,
      -- The window it moves and the label it writes the question into, found by tag.
      window_root = "window_root",
      label_info = "label_info",
      info_text = "セーブに失敗しました。再試行？", -- "The save failed. Try again?"
      sound_effect = {
        open = "assets.v1/sounds/se/open",
        select = "assets.v1/sounds/se/cursor",
        yes = "assets.v1/sounds/se/decide",
        cancel = "assets.v1/sounds/se/cancel",
      },
    },
    UIActivateTween = { disable_condition = -1 },
    TweenAlpha = { from = 0, to = 1, duration = 0.15, children = true },
  },
  children = { { base_script = "ui_yes_no_window" } },
}
