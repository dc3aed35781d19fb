-- Ardour's headless session chooses one of Kestra's factory programs from its preset list, as a
-- musician does from the insert's preset menu, and prints the parameters the program gave.
-- Settings come from the environment: KESTRA_SESSION_DIR, KESTRA_PRESET (the program's name) and
-- KESTRA_PLUGIN_TYPE ("VST3" for the VST 3 bundle, else the Linux VST 2 module). Prints
-- "loaded NAME" once the choice has returned, then a "value INDEX VALUE" line per parameter.
local sessionDir = assert(os.getenv("KESTRA_SESSION_DIR"))
local presetName = assert(os.getenv("KESTRA_PRESET"))
local pluginType = os.getenv("KESTRA_PLUGIN_TYPE") == "VST3" and ARDOUR.PluginType.VST3
    or ARDOUR.PluginType.LXVST

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
assert(backend:set_device_name("Uniform White Noise") == 0, "no noise input")
local session = assert(create_session(sessionDir, "kestra", 48000), "no session")
local track = session:new_audio_track(2, 2, nil, 1, "Noise", ARDOUR.PresentationInfo.max_order,
    ARDOUR.TrackMode.Normal, true, false):front()
local plugin = ARDOUR.LuaAPI.new_plugin(session, "Kestra", pluginType, "")
assert(not plugin:isnil(), "Ardour does not know Kestra")
assert(track:add_processor_by_index(plugin, 0, nil, true) == 0, "Kestra was not inserted")
local loaded = plugin:to_insert():plugin(0)

local chosen = loaded:preset_by_label(presetName)
assert(chosen and chosen.valid, "Ardour lists no preset " .. presetName)
assert(loaded:load_preset(chosen), "Ardour could not load " .. presetName)
print("loaded " .. presetName)
-- The host hears the program's values from the plug-in's next blocks: wait for the program's
-- cutoff (0.55), at most five seconds.
local insert = plugin:to_insert()
for _ = 1, 50 do
    if math.abs(ARDOUR.LuaAPI.get_plugin_insert_param(insert, 4, false) - 0.55) < 1e-6 then
        break
    end
    ARDOUR.LuaAPI.usleep(100000)
end
for i = 0, loaded:parameter_count() - 1 do
    local value = ARDOUR.LuaAPI.get_plugin_insert_param(insert, i, false)
    print(string.format("value %d %.6f", i, value))
end
close_session()
print("closed")
