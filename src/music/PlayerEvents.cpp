#include "music/PlayerEvents.h"

TPlayerEvents& TPlayerEvents::Instance() {
  // Built on first use and kept to the end of the process: watchers may connect before the
  // engine starts and the library emits after it stops.
  static TPlayerEvents* events = new TPlayerEvents;
  return *events;
}
