-- A television in the corner: a short clip of ffmpeg's test pattern, made
-- by the build and encoded with Theora, looping in a video layer of its own
-- above the scene. The clip is missing when the build had no ffmpeg; the
-- layer then simply shows nothing.
tv = new_layer_video("tv")
layer_mgr():addLayer(tv, 30)
tv:playVideo("clip.ogv", false, true, false)
tv:setVideoPos(812, 170)
tv:setAlpha(0.9)
