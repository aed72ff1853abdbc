-- The control board (panel.swf, built from panel.txt): a movie whose own
-- ActionScript counts the presses of its switch, turns its lamp over and
-- draws a glow with the drawing API. The game reads what the movie's
-- scripts keep through the board element's getMember, and its television
-- shows a video inside the movie: a video layer that draws nothing itself
-- fills the engine texture "panel_tv" the movie imported.
panel = new_layer("panel")
layer_mgr():addLayer(panel, 15)
panel:init()
panel:setActive(true)
-- The board runs its own timeline (set up, redraw, loop back); the main
-- timeline stops itself in its first frame.
board = panel:getElement("board")
board:getCharacter():set_play_state(0, true)
lamp = panel:getElement("lamp")
memo = panel:getElement("memo")

-- The television's picture: after panel:init(), which made the texture.
panel_tv = new_layer_video("panel_video")
layer_mgr():addLayer(panel_tv, 14)
panel_tv:setDirectTextureID("panel_tv")
panel_tv:playVideo("screen.ogv", false, true, false)

-- What the movie's scripts counted so far (0 before the first press).
function switch_presses()
    return tonumber(board:getMember("presses")) or 0
end

function lamp_is_on()
    return lamp:getCharacter():get_current_frame() == 1
end

-- Hands a saved state back to the movie: the lamp's frame directly, the
-- count through the hidden clip memo, whose x position the board's script
-- reads (and clears) on its next redraw.
function restore_board(presses, lit)
    lamp:getCharacter():goto_frame(lit and 1 or 0)
    memo:setPos(Vec2(presses + 1, 0), false)
end

-- The counter under the television: text the movie's script words, drawn
-- by the game with its bitmap font.
local draw_scene_text = draw_overlay_text
function draw_overlay_text()
    draw_scene_text()
    draw_text(828, 444, "debug_font", board:getMember("label") or "", 0)
end

local scene_shutdown = on_shutdown
function on_shutdown()
    scene_shutdown()
    print(string.format("demo: board: %d switch presses, lamp %s, %d glow redraws", switch_presses(),
                        lamp_is_on() and "on" or "off", tonumber(board:getMember("ticks")) or 0))
end
