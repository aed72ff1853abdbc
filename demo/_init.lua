-- Playhead demo game. Runs once at start-up; the engine then calls
-- update_frame(dt) every frame with the frame time in seconds.

set_window_title("Playhead demo")

frames = 0
elapsed = 0
keys_typed = 0

-- Hot keys: F11 switches between window and fullscreen, P pauses the game
-- clock. The listeners live as long as these globals hold them.
hotkeys = _create_hotkey_listener()
hotkeys:addHotkey(SDLK_F11, 0, "toggle_fullscreen(not is_fullscreen())")
hotkeys:addHotkey(SDLK_p, 0, "toggle_pause()")

-- Every key press and every typed character.
function on_key(code, scan)
    keys_typed = keys_typed + 1
end

function update_frame(dt)
    -- Nothing reaches the listeners (nor closes the window) unless the
    -- game polls its input, once per frame.
    input_update()
    frames = frames + 1
    elapsed = elapsed + dt
end

function on_shutdown()
    print(string.format("demo: %d frames, %.2f seconds of game time, %d key events",
                        frames, elapsed, keys_typed))
end
