// Registry steps shared by the texture files; not for other subsystems.
#pragma once

namespace render {

class Texture;

void registerLoaded(Texture* t);                     // into the loaded list unless there
void notifyLoaded(Texture* t);                       // the texture-loaded hook
void setSourceFile(Texture* t, const char* file);
void dropGlTexture(Texture* t);                      // delete the GL texture and holder
void newGlTexture(Texture* t);                       // generate, bind, linear filters

}  // namespace render
