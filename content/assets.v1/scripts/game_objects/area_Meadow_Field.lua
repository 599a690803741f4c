-- One area the meadow's rules may draw.
area_Meadow_Field = {
  object_name = "草地の区画",        -- "Field area"
  object_layer = LAYER_STAGE,
  object_activity = ACTIVE,
  components = {
    Transform = {},
    TerrainFactory = {
      terrain = {
        { layerMask = TERRAIN_LAYER, cullingMask = TERRAIN_MEETS, x = 0, y = 0,
          polyline = { { x = 0, y = 464 }, { x = 1024, y = 464 } } },
      },
    },
    -- Decoration on the strip's top (Lua y 464, the floor's line): flowers, one by chance, a pebble, and tufts of
    -- grass and pebbles spread over the field.
    LandscapeFactory = {
      manual = {
        { name = "land_Flower", position = { x = 300, y = 452 }, rate = 100 },
        { name = "land_Flower", position = { x = 700, y = 452 }, rate = 50 },
        { name = "land_Stone", position = { x = 150, y = 456 }, rate = 100 },
      },
      procedural = {
        { name = "land_Grass", position = { x = { min = 40, max = 990 }, y = 456 }, count = { min = 4, max = 6 } },
        { name = "land_Stone", position = { x = { min = 100, max = 900 }, y = 456 }, count = { min = 1, max = 2 } },
      },
    },
  },
  -- Ground strips along the floors (positions from the area's centre, y up).
  children = {
    { base_script = "prop_Ground", object_name = "草地",  -- "Grass"
      components = { Transform = { position = { x = 0, y = -216, z = 20 }, scaling = { x = 16, y = 0.5 } } } },
    -- Earth under the floors down to the stage's bottom, which the camera cannot look below: the
    -- floors lie 48 or more above it, so that the player's feet and the earth under them are seen.
    { base_script = "prop_Ground", object_name = "草地の土",  -- "Field's earth"
      components = { Transform = { position = { x = 0, y = -232, z = 22 }, scaling = { x = 16, y = 1.5 } },
                     TextureAtlas = { atlasName = "terrain_earth" } } },
  },
}
