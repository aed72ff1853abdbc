-- Playhead demo game. Runs once at start-up; the engine then calls
-- update_frame(dt) every frame with the frame time in seconds.

frames = 0

function update_frame(dt)
    frames = frames + 1
end

function on_shutdown()
end
