#include "platform/WorkMeter.h"

namespace plat {

WorkMeter& threadWorkMeter() {
    thread_local WorkMeter meter;
    return meter;
}

}  // namespace plat
