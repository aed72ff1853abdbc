-- The anchor scenes run in a plain window of the demo's size: no vsync, no
-- audio, no physics.
function love.conf(t)
    t.identity = "playhead-anchor"
    t.window.title = "playhead anchor"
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
