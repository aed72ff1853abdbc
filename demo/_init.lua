-- Playhead demo game. Runs once at start-up; the engine then calls
-- update_frame(dt) every frame with the frame time in seconds.

set_window_title("Playhead demo")

frames = 0
elapsed = 0

function update_frame(dt)
    frames = frames + 1
    elapsed = elapsed + dt
end

function on_shutdown()
    print(string.format("demo: %d frames, %.2f seconds of game time", frames, elapsed))
end
