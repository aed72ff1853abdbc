#include "core/Log.h"

namespace core {

void logMessage(const char*) {}
void logError(const char*) {}
void setLogLevel(int) {}
void closeLog() {}

}  // namespace core
