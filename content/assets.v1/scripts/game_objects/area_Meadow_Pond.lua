-- One area the meadow's rules may draw.
area_Meadow_Pond = {
  object_name = "池の区画",        -- "Pond area"
  object_layer = LAYER_STAGE,
  object_activity = ACTIVE,
  components = {
    Transform = {},
    TerrainFactory = {
      terrain = {
        { layerMask = TERRAIN_LAYER, cullingMask = TERRAIN_MEETS, x = 0, y = 0,
          polyline = { { x = 0, y = 432 }, { x = 300, y = 432 }, { x = 300, y = 464 }, { x = 700, y = 464 }, { x = 700, y = 432 }, { x = 1024, y = 432 } } },
      },
    },
  },
  -- Ground strips along the floors (positions from the area's centre, y up).
  children = {
    { base_script = "prop_Ground", object_name = "池の手前",  -- "Near bank"
      components = { Transform = { position = { x = -362, y = -184, z = 20 }, scaling = { x = 4.6875, y = 0.5 } } } },
    { base_script = "prop_Ground", object_name = "池の底",  -- "Pond bed"
      components = { Transform = { position = { x = -12, y = -216, z = 20 }, scaling = { x = 6.25, y = 0.5 } } } },
    { base_script = "prop_Ground", object_name = "池の向こう",  -- "Far bank"
      components = { Transform = { position = { x = 350, y = -184, z = 20 }, scaling = { x = 5.0625, y = 0.5 } } } },
    -- Earth under both banks, down to the stage's bottom (Lua y 432 to 512), so that neither
    -- bank floats and the pond's two sides are seen.
    { base_script = "prop_Ground", object_name = "手前の土",  -- "Near bank's earth"
      components = { Transform = { position = { x = -362, y = -224, z = 21 }, scaling = { x = 4.6875, y = 2 } },
                     TextureAtlas = { atlasName = "terrain_earth" } } },
    { base_script = "prop_Ground", object_name = "向こうの土",  -- "Far bank's earth"
      components = { Transform = { position = { x = 350, y = -224, z = 21 }, scaling = { x = 5.0625, y = 2 } },
                     TextureAtlas = { atlasName = "terrain_earth" } } },
    -- Earth under the floors down to the stage's bottom, which the camera cannot look below: the
    -- floors lie 48 or more above it, so that the player's feet and the earth under them are seen.
    { base_script = "prop_Ground", object_name = "池の下の土",  -- "Earth under the pond"
      components = { Transform = { position = { x = 0, y = -240, z = 22 }, scaling = { x = 16, y = 1 } },
                     TextureAtlas = { atlasName = "terrain_earth" } } },
  },
}
