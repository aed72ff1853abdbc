-- The scene of bench_render's EngineQuads drawn by LÖVE: 300 images of
-- 64 x 64 pixels from 8 textures (texture i % 8 for image i), image i at
-- ((i * 37) % 960, (i * 53) % 700), white, on a black frame, as fast as
-- the driver goes. Arguments: the texture format ("rgba" for 32-bit pixels,
-- "dxt1", "dxt3" or "dxt5" for DDS files made here) and the seconds to
-- measure. Prints one line: "love <format> frames/s <rate> frames <n>".
-- "love bench/love_anchor frame ..." draws the whole-frame scene instead
-- (frame.lua, for bench/frame/run.sh).
if arg[2] == "frame" then
    require("frame")
    return
end

local format = "rgba"
local seconds = 5
local warmup = 1
local textures = {}
local frames, started, elapsed = 0, nil, 0

local function u32(v)
    return string.char(v % 256, math.floor(v / 256) % 256, math.floor(v / 65536) % 256,
                       math.floor(v / 16777216) % 256)
end

local function u16(v)
    return string.char(v % 256, math.floor(v / 256) % 256)
end

local function rgb565(r, g, b)
    return math.floor(r / 8) * 2048 + math.floor(g / 4) * 32 + math.floor(b / 8)
end

-- A DDS file of one solid 64 x 64 colour in the given DXT format; the same
-- colours as the engine's fixtures (red i * 30, green 100, blue 200).
local function solidDds(kind, r, g, b)
    local code = ({dxt1 = "DXT1", dxt3 = "DXT3", dxt5 = "DXT5"})[kind]
    local colour = u16(rgb565(r, g, b)) .. u16(rgb565(r, g, b)) .. u32(0)
    local block
    if kind == "dxt1" then
        block = colour
    elseif kind == "dxt3" then
        block = string.rep(string.char(255), 8) .. colour
    else
        block = string.char(255, 255) .. string.rep(string.char(0), 6) .. colour
    end
    local blockBytes = #block
    local header = u32(124) .. u32(0x81007) .. u32(64) .. u32(64) .. u32(16 * 16 * blockBytes)
        .. string.rep(u32(0), 13) .. u32(32) .. u32(4) .. code .. string.rep(u32(0), 5)
        .. u32(0x1000) .. string.rep(u32(0), 4)
    return "DDS " .. header .. string.rep(block, 16 * 16)
end

function love.load(args)
    format = args[1] or format
    seconds = tonumber(args[2] or seconds) or seconds
    for i = 0, 7 do
        local r = (i * 30) % 256
        if format == "rgba" then
            local data = love.image.newImageData(64, 64)
            data:mapPixel(function() return r / 255, 100 / 255, 200 / 255, 1 end)
            textures[i + 1] = love.graphics.newImage(data)
        else
            local file = love.filesystem.newFileData(solidDds(format, r, 100, 200), "anchor.dds")
            textures[i + 1] = love.graphics.newImage(love.image.newCompressedData(file))
        end
        textures[i + 1]:setFilter("linear", "linear")
    end
    love.graphics.setBackgroundColor(0, 0, 0, 1)
end

function love.draw()
    love.graphics.setColor(1, 1, 1, 1)
    for i = 0, 299 do
        love.graphics.draw(textures[i % 8 + 1], (i * 37) % 960, (i * 53) % 700)
    end
end

function love.update()
    local now = love.timer.getTime()
    if not started then
        started = now + warmup
    elseif now >= started then
        frames = frames + 1
        elapsed = now - started
        if elapsed >= seconds then
            print(string.format("love %s frames/s %.1f frames %d", format, frames / elapsed, frames))
            io.stdout:flush()
            love.event.quit()
        end
    end
end
