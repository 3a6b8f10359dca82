/*
 * Finds another process's main windows, brings one to the front and detects a compositing manager
 * by talking to the X server through xcb, and wakes the running copy of the program over the
 * session bus. Each X function opens its own Display, tests ok() before anything else and
 * disconnects on return, so nothing is kept between calls. A window id can therefore go stale at
 * any moment, which is why replies are tested for null. Requests that expect no reply sit in xcb's
 * buffer until something flushes it.
 */
#include "platform/DesktopWindows.h"

#include "platform/AppBusService.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// The longest a later start waits for the serving copy to take its activation token.
constexpr int kActivateWithTokenWaitMs = 2000;

// xcb allocates its replies with malloc, so they must go back through free, not delete.
struct FreeDeleter {
  void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

// A short-lived connection of our own: it works whatever platform plugin Qt runs on, and the
// requests here are a handful at a time.
class Display {
 public:
  Display() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
      return;
    // xcb_connect returns a connection object even when it fails; it is kept so that the
    // destructor releases it, while screen_ stays null to mark the failure.
    connection_ = xcb_connect(nullptr, &screenNumber_);
    if (xcb_connection_has_error(connection_))
      return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // The roots come as a list to be walked: with DISPLAY ":0.1" the screen number is 1 and one
    // step reaches the second root. If the list is shorter than that, rem falls to 0 and the
    // display counts as not ok.
    for (int i = 0; i < screenNumber_ && it.rem > 0; ++i)
      xcb_screen_next(&it);
    if (it.rem > 0)
      screen_ = it.data;
  }
  ~Display() {
    if (connection_)
      xcb_disconnect(connection_);
  }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // root(), width() and height() dereference screen_, so they may be called only when this is
  // true.
  bool ok() const { return screen_ != nullptr; }
  xcb_connection_t* connection() const { return connection_; }
  int screenNumber() const { return screenNumber_; }
  xcb_window_t root() const { return screen_->root; }
  int width() const { return screen_->width_in_pixels; }
  int height() const { return screen_->height_in_pixels; }

  xcb_atom_t atom(const char* name) const {
    // The 0 asks the server to create a name it does not know yet, so XCB_ATOM_NONE comes back
    // only when the request failed.
    const auto cookie = xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name);
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }

  XcbReply<xcb_get_property_reply_t> property(xcb_window_t window, xcb_atom_t name,
                                              xcb_atom_t type, uint32_t longs) const {
    // The length is counted in 32-bit units, so 1 fetches at most four bytes. A property that is
    // missing or of another type still gives a reply, with an empty value; callers must test the
    // length as well as the pointer.
    const auto cookie = xcb_get_property(connection_, 0, window, name, type, 0, longs);
    return XcbReply<xcb_get_property_reply_t>(xcb_get_property_reply(connection_, cookie, nullptr));
  }

  // The X server's time now: a property change on a window of our own reports it. Window
  // managers weigh an activation request by its time against the user's last action, and a
  // request stamped "current time" can lose against a recent real one.
  xcb_timestamp_t serverTime() const {
    const xcb_window_t window = xcb_generate_id(connection_);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The window is input-only and never mapped, so nothing appears on the screen.
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root(), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t name = atom("_PLITKON_TIME");
    // Appending zero bytes changes no data but still makes the server send the timed
    // PropertyNotify.
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window, name, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection_);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    // A broken connection makes the wait return null, which ends the loop with XCB_CURRENT_TIME as
    // the fallback.
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
      // The mask drops the top bit, which marks events sent by another client.
      const bool found = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                         reinterpret_cast<xcb_property_notify_event_t*>(event)->window == window;
      if (found)
        time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
      std::free(event);
      if (found)
        break;
    }
    xcb_destroy_window(connection_, window);
    return time;
  }

  void sendToRoot(xcb_window_t window, xcb_atom_t type, const std::array<uint32_t, 5>& data) const {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (size_t i = 0; i < data.size(); ++i)
      event.data.data32[i] = data[i];
    // The window manager listens on the root with the redirect mask, so the message reaches it
    // rather than the window. It is only queued here; the caller flushes.
    xcb_send_event(connection_, 0, root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
  }

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
  int screenNumber_ = 0;
};

// Source indication 2: the request comes from a pager-like tool acting for the user, which
// window managers honour without focus-stealing prevention.
constexpr uint32_t kSourcePager = 2;

bool hasTitle(const Display& display, xcb_window_t window) {
  // The older WM_NAME is accepted in any type, since it may be stored in more than one text
  // encoding. One unit of the value is enough to tell that it is not empty.
  for (const auto& [name, type] : {std::pair{"_NET_WM_NAME", "UTF8_STRING"}, std::pair{"WM_NAME", ""}}) {
    const xcb_atom_t typeAtom = *type ? display.atom(type) : xcb_atom_t{XCB_GET_PROPERTY_TYPE_ANY};
    const auto reply = display.property(window, display.atom(name), typeAtom, 1);
    if (reply && xcb_get_property_value_length(reply.get()) > 0)
      return true;
  }
  return false;
}

}  // namespace

QList<quint32> ForeignWindowsOfProcess(qint64 pid) {
  QList<quint32> windows;
  Display display;
  if (!display.ok() || pid <= 0)
    return windows;
  const auto list = display.property(display.root(), display.atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 16384);
  if (!list || list->format != 32)
    return windows;
  const xcb_atom_t pidAtom = display.atom("_NET_WM_PID");
  const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
  // The length is in bytes and an id takes four: 12 bytes are 3 windows.
  const int count = xcb_get_property_value_length(list.get()) / 4;
  for (int i = 0; i < count; ++i) {
    const auto owner = display.property(ids[i], pidAtom, XCB_ATOM_CARDINAL, 1);
    // A window that does not state its process id, or has closed since the list was read, is
    // passed over.
    if (!owner || xcb_get_property_value_length(owner.get()) < 4)
      continue;
    if (*static_cast<const uint32_t*>(xcb_get_property_value(owner.get())) != static_cast<uint32_t>(pid))
      continue;
    // A transient window is a dialog or similar belonging to another window, so it is no candidate
    // for being raised by itself.
    const auto transient = display.property(ids[i], XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1);
    if (transient && xcb_get_property_value_length(transient.get()) > 0)
      continue;
    if (hasTitle(display, ids[i]))
      windows.append(ids[i]);
  }
  return windows;
}

bool BringForeignWindowToFront(quint32 window, bool recentre) {
  Display display;
  if (!display.ok())
    return false;
  // Also the test that the window still exists: a stale id gives no reply, and the function
  // returns false.
  const auto geometry = XcbReply<xcb_get_geometry_reply_t>(
      xcb_get_geometry_reply(display.connection(), xcb_get_geometry(display.connection(), window), nullptr));
  if (!geometry)
    return false;
  if (recentre) {
    // The geometry's own x and y are relative to the parent, which may be the window manager's
    // frame, so the window's corner is translated to root coordinates.
    const auto origin = XcbReply<xcb_translate_coordinates_reply_t>(xcb_translate_coordinates_reply(
        display.connection(), xcb_translate_coordinates(display.connection(), window, display.root(), 0, 0),
        nullptr));
    if (origin) {
      const int left = origin->dst_x;
      const int top = origin->dst_y;
      const int width = geometry->width;
      const int height = geometry->height;
      // Only a window wholly off the screen is moved. On a 1920-pixel-wide screen, one 800 wide at
      // left -900 ends at -100 and is centred at x = 560; at left -700 a strip 100 wide still
      // shows and it stays.
      if (left > display.width() || top > display.height() || left + width < 0 || top + height < 0) {
        // Bits 8 and 9 say that x and y are given; the bits for width and height stay clear, so
        // the two zeros at the end do not resize the window. The source goes in from bit 12,
        // making 0x2301 in all.
        const uint32_t flags = 1u /* north-west gravity */ | (1u << 8) | (1u << 9) | (kSourcePager << 12);
        // A window larger than the screen would get a negative offset; clamping to 0 keeps its top
        // left corner visible.
        const int x = std::max(0, (display.width() - width) / 2);
        const int y = std::max(0, (display.height() - height) / 2);
        display.sendToRoot(window, display.atom("_NET_MOVERESIZE_WINDOW"),
                           {flags, static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0, 0});
      }
    }
  }
  display.sendToRoot(window, display.atom("_NET_ACTIVE_WINDOW"), {kSourcePager, display.serverTime(), 0, 0, 0});
  xcb_flush(display.connection());
  // True means the request was sent; the window manager decides whether to follow it.
  return true;
}

bool X11CompositingManagerRuns() {
  Display display;
  if (!display.ok())
    return false;
  // A compositing manager owns a selection named after its screen, _NET_WM_CM_S0 for screen 0, so
  // having an owner is the sign that one runs.
  const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(display.screenNumber());
  const xcb_atom_t selection = display.atom(name.constData());
  if (selection == XCB_ATOM_NONE)
    return false;
  const auto owner = XcbReply<xcb_get_selection_owner_reply_t>(xcb_get_selection_owner_reply(
      display.connection(), xcb_get_selection_owner(display.connection(), selection), nullptr));
  return owner && owner->owner != XCB_WINDOW_NONE;
}

void AskRunningCopyToComeForward() {
  // The desktop's activation token for this start lets a Wayland compositor hand the focus to
  // the serving copy's window; it travels with the request, which then has to be answered
  // (an older serving copy that knows no tokens is asked again without).
  if (const QString token = LaunchActivationToken(); !token.isEmpty()) {
    CallAppActivate(kAppBusServiceName, kActivateWithTokenWaitMs, token);
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kAppBusServiceName, kAppBusObjectPath,
                                                     kAppBusInterface, QStringLiteral("Activate"));
  // Without this the bus could start a new copy when no running one owns the name.
  call.setAutoStartService(false);
  // No reply is awaited, so a failure goes unnoticed here.
  QDBusConnection::sessionBus().send(call);
}
