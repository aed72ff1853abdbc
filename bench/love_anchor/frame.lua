-- The whole-frame anchor: LÖVE draws what the demo scene drew per frame,
-- as counted by the engine's frame summary, and measures the same way.
--
--   love bench/love_anchor frame FRAMES TEXTURED UNTEXTURED TEXT PARTICLES TRIANGLES FONT
--
-- TEXTURED images of 256 x 256 pixels from 4 textures, UNTEXTURED filled
-- rectangles of 128 x 128, TEXT lines of 24-pixel text in FONT (a TTF
-- path), PARTICLES additive 32 x 32 sprites in one sprite batch (the engine
-- draws an emitter at once), and one mesh of TRIANGLES triangles spread
-- over the window (the SWF scene covers it). After 60 warm-up frames,
-- FRAMES frames are timed; the result is one line:
-- "love wall <ms>/frame cpu <ms>/frame main-thread-cpu <ms>/frame frames <n>".
local frameCount, textured, untextured, textLines, particles, triangles = 600, 2, 2, 5, 80, 54
local warmup = 60
local images, font, sprites, mesh = {}, nil, nil, nil
local frame = 0
local started = nil

-- utime + stime of a /proc stat file, in seconds.
local function cpuSeconds(path)
    local file = io.open(path, "r")
    if not file then return 0 end
    local line = file:read("*l") or ""
    file:close()
    local afterName = line:match("%) (.*)$") or ""
    local fields = {}
    for field in afterName:gmatch("%S+") do fields[#fields + 1] = field end
    -- Fields after the name start at 3 (state); utime and stime are 14 and 15.
    local ticks = (tonumber(fields[12]) or 0) + (tonumber(fields[13]) or 0)
    return ticks / 100
end

local function sample()
    return love.timer.getTime(), cpuSeconds("/proc/self/stat"), cpuSeconds("/proc/thread-self/stat")
end

local function gradient(shade)
    local data = love.image.newImageData(256, 256)
    data:mapPixel(function(x, y) return x / 255, y / 255, shade, 1 end)
    return love.graphics.newImage(data)
end

function love.load(args)
    frameCount = tonumber(args[2]) or frameCount
    textured = tonumber(args[3]) or textured
    untextured = tonumber(args[4]) or untextured
    textLines = tonumber(args[5]) or textLines
    particles = tonumber(args[6]) or particles
    triangles = tonumber(args[7]) or triangles
    for i = 1, 4 do images[i] = gradient(i / 4) end

    local fontPath = args[8] or "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    local file = io.open(fontPath, "rb")
    if file then
        local bytes = file:read("*a")
        file:close()
        font = love.graphics.newFont(love.filesystem.newFileData(bytes, "font.ttf"), 24)
    else
        font = love.graphics.newFont(24)
    end

    local spark = love.image.newImageData(32, 32)
    spark:mapPixel(function(x, y)
        local d = math.sqrt((x - 15.5) ^ 2 + (y - 15.5) ^ 2) / 16
        return 1, 0.8, 0.4, math.max(0, 1 - d)
    end)
    sprites = love.graphics.newSpriteBatch(love.graphics.newImage(spark), math.max(1, particles), "stream")

    -- Triangles tiling the window in strips, each a little apart.
    local vertices = {}
    local columns = math.max(1, math.ceil(math.sqrt(triangles / 2)))
    local w, h = 1024 / columns, 768 / columns
    for t = 0, triangles - 1 do
        local cell = math.floor(t / 2)
        local x, y = (cell % columns) * w, math.floor(cell / columns) % columns * h
        local c = (t % 7) / 7
        if t % 2 == 0 then
            vertices[#vertices + 1] = {x, y, 0, 0, c, 0.5, 0.3, 1}
            vertices[#vertices + 1] = {x + w, y, 0, 0, c, 0.5, 0.3, 1}
            vertices[#vertices + 1] = {x, y + h, 0, 0, c, 0.5, 0.3, 1}
        else
            vertices[#vertices + 1] = {x + w, y, 0, 0, c, 0.4, 0.3, 1}
            vertices[#vertices + 1] = {x + w, y + h, 0, 0, c, 0.4, 0.3, 1}
            vertices[#vertices + 1] = {x, y + h, 0, 0, c, 0.4, 0.3, 1}
        end
    end
    if #vertices > 0 then mesh = love.graphics.newMesh(vertices, "triangles", "static") end
end

function love.draw()
    love.graphics.setBlendMode("alpha")
    love.graphics.setColor(1, 1, 1, 1)
    if mesh then love.graphics.draw(mesh) end
    for i = 0, textured - 1 do
        love.graphics.draw(images[i % 4 + 1], (i * 211) % 768, (i * 97) % 512)
    end
    for i = 0, untextured - 1 do
        love.graphics.setColor(0.2, 0.3, 0.4, 0.8)
        love.graphics.rectangle("fill", (i * 149) % 896, (i * 71) % 640, 128, 128)
    end
    love.graphics.setColor(1, 1, 0.95, 1)
    love.graphics.setFont(font)
    for i = 0, textLines - 1 do
        love.graphics.print("The door is locked " .. frame % 100, 20, 20 + (i * 36) % 700)
    end
    sprites:clear()
    for i = 0, particles - 1 do
        sprites:add((i * 53 + frame) % 992, (i * 29 + frame * 2) % 736)
    end
    love.graphics.setBlendMode("add")
    love.graphics.draw(sprites)
end

function love.update()
    frame = frame + 1
    if frame == warmup then
        started = {sample()}
    elseif started and frame == warmup + frameCount then
        local wall, cpu, thread = sample()
        print(string.format("love wall %.3f ms/frame cpu %.3f ms/frame main-thread-cpu %.3f ms/frame frames %d",
            (wall - started[1]) * 1000 / frameCount, (cpu - started[2]) * 1000 / frameCount,
            (thread - started[3]) * 1000 / frameCount, frameCount))
        io.stdout:flush()
        love.event.quit()
    end
end
