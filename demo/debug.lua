-- Developer tools, as a shipped game's developer build has them: the debug
-- console on the backquote key, the profiler overlay on F9 and the
-- statistics overlay on F10. Loaded by one line of _init.lua.

console = _create_console()
layer_mgr():addLayer(console, 1000)

debug_keys = _create_hotkey_listener()
debug_keys:addHotkey(SDLK_BACKQUOTE, 0, "console:setVisible(not console:isVisible())")
debug_keys:addHotkey(SDLK_F9, 0, "toggle_profilers()")
debug_keys:addHotkey(SDLK_F10, 0, "toggle_stats()")

-- Keys typed into the console are meant for it: the game's own hot keys
-- (P pauses) stay quiet while it is open.
local game_toggle_pause = toggle_pause
function toggle_pause()
    if not console:isVisible() then game_toggle_pause() end
end

console:print("Playhead debug console: a CVar name shows it, \"name value\" sets it,")
console:print("anything else runs as Lua. Tab completes, Up and Down walk the history.")
