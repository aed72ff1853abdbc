-- Playhead demo game. Runs once at start-up; the engine then calls
-- update_frame(dt) every frame with the frame time in seconds.

set_window_title("Playhead demo")

frames = 0
elapsed = 0
keys_typed = 0
door_clicks = 0

-- Hot keys: F11 switches between window and fullscreen, P pauses the game
-- clock. The listeners live as long as these globals hold them.
hotkeys = _create_hotkey_listener()
hotkeys:addHotkey(SDLK_F11, 0, "toggle_fullscreen(not is_fullscreen())")
hotkeys:addHotkey(SDLK_p, 0, "toggle_pause()")

-- Every key press and every typed character.
function on_key(code, scan)
    keys_typed = keys_typed + 1
end

-- The scene: a script layer over scene.swf (built from scene.txt). Every
-- named clip of the movie is an element.
scene = new_layer("scene")
layer_mgr():addLayer(scene, 10)
scene:init()
scene:setActive(true)

-- The movie stands still until told otherwise: the cloud and the sun play.
scene:getElement("cloud"):getParent():set_play_state(0, false)
scene:getElement("sun"):getCharacter():set_play_state(0, false)

-- Music and effects have volume groups of their own; the tune loops as a
-- stream, quieter than the effects.
audio = media_mgr()
music_group = audio:createGroup()
effects_group = audio:createGroup()
audio:setVolume(0.5, music_group)
audio:playSound("music.ogg", true, 1.0, true, music_group)

-- The door answers the pointer; each click knocks and darkens the window a
-- little.
door = scene:getElement("door")
door:setActive(true)
door:setEventHandler(eiLeftClick, "on_door_click()")
window = scene:getElement("window")

-- The caption shows strings of the string table (strings.st) with the
-- DejaVu face; pointing at things and clicking them changes it.
caption = scene:getElement("caption")
caption:setTextFace("dejavu")
caption:setTextSize(24)
caption:setTextColor(255, 255, 240, 255)
function say(key) caption:setText(key, false) end

door:setEventHandler(eiRollOver, "say('ids_caption_door')")
door:setEventHandler(eiRollOut, "say('ids_caption_idle')")
mailbox = scene:getElement("mailbox")
mailbox:setActive(true)
mailbox:setEventHandler(eiRollOver, "say('ids_caption_mailbox')")
mailbox:setEventHandler(eiRollOut, "say('ids_caption_idle')")
mailbox:setEventHandler(eiLeftClick, "say('ids_caption_letter'); audio:playSound('click.ogg', false, 0.6, false, effects_group)")

function on_door_click()
    door_clicks = door_clicks + 1
    say("ids_caption_knock")
    audio:playSound("click.ogg", false, 1.0, false, effects_group)
    window:setAlpha(1 - (door_clicks % 5) * 0.2)
end

-- The sun drifts across the sky with the game clock.
sun = scene:getElement("sun")
function on_sun(element, dt)
    local pos = element:getPos(false)
    element:setPos(Vec2((pos.x + dt * 20) % 1100, pos.y), false)
end
sun:setEventHandler(eiUpdate, "on_sun")

-- Particle effects in a layer above the scene: sparks that follow the sun's
-- disc as it drifts (the disc moves along the sun clip's timeline, and the
-- clip moves with the game clock), and fireflies over the meadow. The particle manager moves
-- the particles; the layer keeps the sparks on the sun and draws both.
effects = new_layer_particles("effects")
layer_mgr():addLayer(effects, 20)
effects:linkEffect("sunglow", scene:getElement("disc"):getCharacter(), true)
effects:addEffect(860, 560, "fireflies", false)

-- A looping video in the corner (video.lua).
compileScriptFile("video.lua")

-- Text drawn by the script over everything, with the bitmap fonts the
-- build made from DejaVu: a yellow title and a white frame counter. Colours
-- are four bytes, red in the lowest one.
TITLE_COLOUR = 0xFF3CD2FF
function draw_overlay_text()
    draw_text(300, 30, "title_font", "Playhead demo", TITLE_COLOUR)
    draw_text(300, 70, "debug_font", string.format("frame %d, %d door clicks", frames, door_clicks), 0)
end

-- The TrueType face the text sprites of elements use.
register_font("dejavu")

-- The debug console and the profiler (debug.lua).
compileScriptFile("debug.lua")

-- The demo's own mouse cursor, with captions over the door and the mailbox.
compileScriptFile("cursor.lua")

function update_frame(dt)
    -- Nothing reaches the listeners (nor closes the window) unless the
    -- game polls its input, once per frame.
    input_update()
    audio:update(dt)
    particle_mgr():update(dt)
    layer_mgr():update(dt)
    draw_overlay_text()
    frames = frames + 1
    elapsed = elapsed + dt
end

function on_shutdown()
    print(string.format("demo: %d frames, %.2f seconds of game time, %d key events, %d door clicks, %d particles",
                        frames, elapsed, keys_typed, door_clicks, get_FXparticles_count()))
end

-- The control board: a movie with ActionScript and a video inside it; it
-- adds to the text and the report above (panel.lua).
compileScriptFile("panel.lua")

-- F5 saves the game, F8 loads it (savegame.lua).
compileScriptFile("savegame.lua")
