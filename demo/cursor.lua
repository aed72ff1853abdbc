-- The demo's own pointer: a software cursor drawn from cursor.swf (built
-- from cursor.txt). Over the door and the mailbox it turns into a hand and
-- names the thing under it in a caption with a dark background.

cursor = _create_mouse_cursor()
layer_mgr():addLayer(cursor, 1000)
cursor:setHardware(false)
-- Where the pointer starts until the player moves it.
cursor:setPos(540, 430)

-- Adds cursor code to whatever the element already does on an event.
local function also(element, event, code)
    local before = element:getEventHandler(event) or ""
    element:setEventHandler(event, before .. "; " .. code)
end

local function point_at(element, key)
    also(element, eiRollOver, "cursor:setCursorFrame('hand'); cursor:setCursorText('" .. key .. "', true)")
    also(element, eiRollOut, "cursor:setCursorFrame('default'); cursor:setCursorText(nil, false)")
end

point_at(scene:getElement("door"), "ids_cursor_door")
point_at(scene:getElement("mailbox"), "ids_cursor_mailbox")
