-- The ending's UI tree: only the question asked when the save after the last page fails.
ui_root_ending = {
  object_name = "エンディングUI", -- "Ending UI"
  object_tag = "UIRoot",
  object_layer = LAYER_MENU,
  object_activity = ACTIVE,
  components = {
    Transform = {},
    UIRoot = { camera = "UICamera" },
  },
  children = {
    { base_script = "ui_save_failed_yes_no" },
  },
}
