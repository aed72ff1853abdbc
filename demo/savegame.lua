-- Saving and loading the game: F5 writes the game's state with the
-- persistence library (pluto) into the player's application-data folder,
-- F8 reads it back. The state is a plain table; it is read as data only, so
-- a save file can never bring code into the game. Beside it the engine
-- keeps a check file (save_check_info) that records the size of every
-- file of the save folder; a file whose size no longer matches is refused
-- before it is read (check_path). A missing or damaged file leaves the game
-- as it is and says why.

-- Lua's own file functions take the host's paths; "/" works on every host.
-- A host that names no such folder gets the saves in the game folder.
local data_folder = get_special_folder(DATA_PATH_APP)
if data_folder == "" then data_folder = "." end
save_dir = data_folder .. "/Playhead demo"
-- No dot in the name: the check file records names as plain words.
save_file = save_dir .. "/quicksave"
SAVE_VERSION = 1

function game_state()
    local sun_pos = sun:getPos(false)
    return {
        version = SAVE_VERSION,
        door_clicks = door_clicks,
        sun = {x = sun_pos.x, y = sun_pos.y},
        presses = switch_presses(),
        lit = lamp_is_on(),
        language = __is_cfg("de") and "de" or "en",
    }
end

-- Shows the outcome in the caption and on the standard output.
local function report(key, line)
    say(key)
    print("demo: " .. line)
end

function save_game()
    mkdir_s(save_dir)
    local ok, text = pcall(pluto.persist, {}, game_state())
    local file = ok and io.open(save_file, "wb")
    if not file then
        report("ids_save_failed", "cannot save the game to " .. save_file .. (ok and "" or ": " .. tostring(text)))
        return false
    end
    file:write(text)
    file:close()
    save_check_info(save_dir)
    report("ids_saved", string.format("saved the game to %s (%d door clicks, %d switch presses)",
                                      save_file, door_clicks, switch_presses()))
    return true
end

-- Checks every field before anything changes, so that a file that reads
-- but holds something else leaves the game untouched.
local function valid(state)
    return type(state) == "table" and state.version == SAVE_VERSION
        and type(state.door_clicks) == "number" and state.door_clicks >= 0
        and type(state.presses) == "number" and state.presses >= 0
        and type(state.lit) == "boolean" and type(state.sun) == "table"
        and type(state.sun.x) == "number" and type(state.sun.y) == "number"
end

function load_game()
    local file = io.open(save_file, "rb")
    if not file then
        report("ids_load_failed", "cannot load the game: there is no saved game at " .. save_file)
        return false
    end
    local text = file:read("*a")
    file:close()
    if not check_path(save_dir) then
        report("ids_load_failed", "cannot load the game: " .. save_file
               .. " is damaged (it does not match the save folder's check file)")
        return false
    end
    local ok, state = pcall(pluto.unpersist, {}, text, false)
    if not ok or not valid(state) then
        report("ids_load_failed", "cannot load the game: " .. save_file .. " is damaged ("
               .. (ok and "not a saved game of this demo" or tostring(state)) .. ")")
        return false
    end
    door_clicks = math.floor(state.door_clicks)
    window:setAlpha(1 - (door_clicks % 5) * 0.2)
    sun:setPos(Vec2(state.sun.x, state.sun.y), false)
    restore_board(math.floor(state.presses), state.lit)
    report("ids_loaded", string.format("loaded the game from %s (%d door clicks, %d switch presses, saved in '%s')",
                                       save_file, door_clicks, state.presses, state.language or "?"))
    return true
end

save_keys = _create_hotkey_listener()
save_keys:addHotkey(SDLK_F5, 0, "save_game()")
save_keys:addHotkey(SDLK_F8, 0, "load_game()")
