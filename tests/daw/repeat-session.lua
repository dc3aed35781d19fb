-- Ardour's headless session: a stereo audio track hears the dummy backend's white noise through
-- Kestra for a second, the repeat switch (parameter 5) is set, and two seconds are exported.
-- Settings come from the environment: KESTRA_SESSION_DIR, KESTRA_EXPORT_DIR, KESTRA_REPEAT_SWITCH,
-- and KESTRA_PLUGIN_TYPE ("VST3" for the VST 3 bundle, "LV2" for the LV2 bundle, else the Linux
-- VST 2 module). The session prints the parameters Ardour sees, one "parameter INDEX NAME" line
-- each. With KESTRA_RELOAD set it then sets Position and Filter, saves the session, opens it again
-- and prints the values it finds, one "reloaded INDEX VALUE" line each, then loads the factory
-- preset "Low-pass Beat" and prints Position, Repeat and Filter ("preset INDEX VALUE").
local sessionDir = assert(os.getenv("KESTRA_SESSION_DIR"))
local exportDir = assert(os.getenv("KESTRA_EXPORT_DIR"))
local switch = assert(tonumber(os.getenv("KESTRA_REPEAT_SWITCH")))
local rate = 48000
local pluginTypes = { VST3 = ARDOUR.PluginType.VST3, LV2 = ARDOUR.PluginType.LV2 }
local pluginType = pluginTypes[os.getenv("KESTRA_PLUGIN_TYPE") or ""] or ARDOUR.PluginType.LXVST
-- An LV2 plug-in is found by its URI, the others by name.
local pluginName = pluginType == ARDOUR.PluginType.LV2 and "https://qnfs.com/plugins/kestra"
    or "Kestra"

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
assert(backend:set_device_name("Uniform White Noise") == 0, "no noise input")
local session = assert(create_session(sessionDir, "kestra", rate), "no session")

local track = session:new_audio_track(2, 2, nil, 1, "Noise", ARDOUR.PresentationInfo.max_order,
    ARDOUR.TrackMode.Normal, true, false):front()
track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput,
    PBD.GroupControlDisposition.NoGroup)
local plugin = ARDOUR.LuaAPI.new_plugin(session, pluginName, pluginType, "")
assert(not plugin:isnil(), "Ardour does not know Kestra")
local loaded = plugin:to_insert():plugin(0)
for i = 0, loaded:parameter_count() - 1 do
    print("parameter " .. i .. " " .. loaded:parameter_label(i))
end
assert(track:add_processor_by_index(plugin, 0, nil, true) == 0, "Kestra was not inserted")

-- The capture rings fill with the input first; a repeat started on empty rings replays silence.
ARDOUR.LuaAPI.usleep(1000000)
ARDOUR.LuaAPI.set_plugin_insert_param(plugin:to_insert(), 5, switch)
ARDOUR.LuaAPI.usleep(200000)

local export = session:simple_export()
export:set_folder(exportDir)
export:set_name("kestra")
export:set_range(0, 2 * rate)
assert(export:set_preset("75969a1c-3133-4694-864b-a1fa50e43348"), "no WAV export preset")
assert(export:run_export(), "the export failed")
-- Released before the session closes: Ardour may abort at exit otherwise.
export = nil
collectgarbage()
print("exported")

-- Values set, saved with the session, and found again when it is opened.
local reloaded = { [3] = 0.25, [7] = 2 }
if os.getenv("KESTRA_RELOAD") then
    for index, value in pairs(reloaded) do
        ARDOUR.LuaAPI.set_plugin_insert_param(plugin:to_insert(), index, value)
    end
    ARDOUR.LuaAPI.usleep(100000)
    plugin = nil
    collectgarbage()
    session:save_state("", false, false, false, false, false)
    close_session()
    local again = assert(load_session(sessionDir, "kestra"), "the session does not open again")
    local insert = again:route_by_name("Noise"):nth_plugin(0):to_insert()
    for index, _ in pairs(reloaded) do
        print("reloaded " .. index .. " " .. ARDOUR.LuaAPI.get_plugin_insert_param(insert, index, false))
    end
    -- A factory preset from Ardour's preset list: its call returns, its values are in force.
    local loaded = insert:plugin(0)
    local preset = assert(loaded:preset_by_label("Low-pass Beat"), "no preset Low-pass Beat")
    assert(loaded:load_preset(preset), "the preset did not load")
    for _, index in ipairs({ 3, 5, 7 }) do
        print("preset " .. index .. " " .. ARDOUR.LuaAPI.get_plugin_insert_param(insert, index, false))
    end
    loaded = nil
    insert = nil
    collectgarbage()
end
close_session()
