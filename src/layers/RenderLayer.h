// RenderLayer: the base of everything drawn as a layer (SWF, script, video,
// particle layers, the cursor and the console). A layer is advanced by the
// frame time and then drawn; it checks its own visibility in both.
#pragma once

#include <string>

class RenderLayer {
public:
    explicit RenderLayer(const char* name) : m_name(name ? name : "") {}
    virtual ~RenderLayer() = default;
    RenderLayer(const RenderLayer&) = delete;
    RenderLayer& operator=(const RenderLayer&) = delete;

    virtual void render(float dt) = 0;
    virtual void update(float dt) = 0;
    virtual bool isVisible() = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool init() { return true; }   // load what the layer needs
    // Whether removing the layer from the manager may delete it. A layer
    // that lives inside its script value (the mouse cursor, the console)
    // says no.
    virtual bool managerMayDelete() const { return true; }

    const std::string& name() const { return m_name; }

private:
    std::string m_name;
};
