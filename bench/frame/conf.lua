-- The anchor frame runs in the demo's window size: no vsync, no audio.
function love.conf(t)
    t.identity = "playhead-frame-anchor"
    t.window.title = "playhead frame anchor"
    t.window.width = 1024
    t.window.height = 768
    t.window.vsync = 0
    t.window.msaa = 0
    t.modules.audio = false
    t.modules.sound = false
    t.modules.physics = false
    t.modules.joystick = false
    t.modules.video = false
end
