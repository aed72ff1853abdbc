// What scripts see of the layer manager and the layer base class.
#include "layers/LayerScript.h"

namespace {

int update(LayerManager& manager) {
    // The script's time step (argument 2) is narrowed to float.
    manager.update(float(script::argNumber(2)));
    return 0;
}

// A nil or foreign value is not a layer and is not entered.
int addLayer(LayerManager& manager) {
    if (RenderLayer* layer = script::toObject<RenderLayer>(2))
        manager.addLayer(layer, script::argInt(3));
    return 0;
}

int removeLayer(LayerManager& manager) {
    // When keep is false, the manager deletes the removed layer if the layer allows it.
    if (RenderLayer* layer = script::toObject<RenderLayer>(2))
        manager.removeLayer(layer, script::argBool(3));
    return 0;
}

int getLayer(LayerManager& manager) {
    // Looks the layer up by name: the manager returns the first match, lowest depth first, or
    // null.
    script::pushReference<RenderLayer>(manager.getLayer(script::argString(2)));
    return 1;
}

int getName(RenderLayer& layer) {
    script::pushString(layer.name().c_str());
    return 1;
}

int updateLayer(RenderLayer& layer) {
    layer.update(float(script::argNumber(2)));
    return 0;
}

int layerMgr(lua_State*) {
    // Pushes the manager singleton as a reference.
    script::pushReference<LayerManager>(LayerManager::instance());
    return 1;
}

const script::Class<LayerManager> managerClass{
    script::method<&update>("update"),
    script::method<&addLayer>("addLayer"),
    script::method<&removeLayer>("removeLayer"),
    script::method<&getLayer>("getLayer"),
};

// Both classes expose update: on the manager it runs every layer's update and render passes, on a
// layer only that layer's update.
const script::Class<RenderLayer> layerClass{
    script::method<&getName>("getName"),
    script::method<&updateLayer>("update"),
};

const script::Functions layerFunctions{{"layer_mgr", layerMgr}};

}  // namespace
