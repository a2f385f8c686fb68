/*
 * Finds out whether a key is physically held while no events are being delivered, by reading the X
 * server's keymap. IsDown limits how often that happens and keeps the last answer; Query picks the
 * replaceable source or ServerKeyDown. A positive answer for Esc also arms an event filter on the
 * application, which shares m_dropEscape with the service and swallows Esc events until the
 * release arrives or the time runs out.
 */
#include "cad/shell/view/key_state.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <cstdlib>
#include <memory>

#if defined(CW_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include "cad/engine/engine_host.h"

namespace tv {

namespace {

#if defined(CW_HAVE_XCB)
constexpr std::uint32_t kKeysymEscape = 0xff1b;

xcb_connection_t* X11Connection() {
  auto* app = qGuiApp;
  if (!app) return nullptr;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// The key code the server gives a key symbol (0: none).
int KeyCodeOf(xcb_connection_t* c, std::uint32_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const int first = setup->min_keycode;
  const int count = setup->max_keycode - setup->min_keycode + 1;
  if (count <= 0) return 0;
  xcb_get_keyboard_mapping_reply_t* r = xcb_get_keyboard_mapping_reply(
      c, xcb_get_keyboard_mapping(c, static_cast<xcb_keycode_t>(first),
                                  static_cast<std::uint8_t>(count)),
      nullptr);
  if (!r) return 0;
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> hold(r, &std::free);
  const int per = r->keysyms_per_keycode;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
  const int n = xcb_get_keyboard_mapping_keysyms_length(r);
  // The reply is one flat array with per symbols for each key code. With first 8 and per 7, index
  // 10 belongs to key code 8 + 10 / 7 = 9.
  for (int i = 0; per > 0 && i < n; ++i)
    if (syms[i] == keysym) return first + i / per;
  return 0;
}

bool ServerKeyDown(int vk) {
  if (vk != kKeyEscape) return false;
  xcb_connection_t* c = X11Connection();
  if (!c || xcb_connection_has_error(c)) return false;
  static int escape = -1;
  // The mapping is fetched once and the result kept, 0 included.
  if (escape < 0) escape = KeyCodeOf(c, kKeysymEscape);
  if (escape <= 0 || escape > 255) return false;
  xcb_query_keymap_reply_t* r = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
  if (!r) return false;
  // The keymap holds one bit per key code, lowest bit first: code 9 is bit 1 of byte 1.
  const bool down = (r->keys[escape / 8] >> (escape % 8)) & 1;
  std::free(r);
  return down;
}
#else
bool ServerKeyDown(int) { return false; }
#endif

}  // namespace

// Drops the key events of an Esc the service reported down.
class KeyStateFilter : public QObject {
 public:
  explicit KeyStateFilter(KeyStateService& k) : QObject(qApp), m_k(k) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    const QEvent::Type t = e->type();
    if ((t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride) &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && m_k.DroppingEscape()) {
      // Auto-repeat can deliver releases while the key is still held, so only a real one ends the
      // dropping; that release is itself still swallowed.
      if (t == QEvent::KeyRelease && !static_cast<QKeyEvent*>(e)->isAutoRepeat())
        m_k.m_dropEscape = false;
      return true;
    }
    return QObject::eventFilter(o, e);
  }

 private:
  KeyStateService& m_k;
};

KeyStateService& KeyStateService::Instance() {
  static KeyStateService s;
  return s;
}

bool KeyStateService::Query(int vk) {
  ++queries;
  if (source) return source(vk);
  return ServerKeyDown(vk);
}

bool KeyStateService::IsDown(int vk) {
  const auto now = std::chrono::steady_clock::now();
  // One key is remembered at a time, so a question about a different key is not held back by the
  // interval.
  if (vk == m_lastKey && now - m_last < interval) return m_lastAnswer;
  m_lastKey = vk;
  m_last = now;
  m_lastAnswer = Query(vk);
  if (m_lastAnswer && vk == kKeyEscape && qApp) {
    // The filter belongs to qApp and dies with it; the QPointer then reads null and a later
    // application gets a new filter.
    static QPointer<KeyStateFilter> filter;
    if (!filter) {
      filter = new KeyStateFilter(*this);
      qApp->installEventFilter(filter);
    }
    m_dropEscape = true;
    m_escapeSeen = now;
  }
  return m_lastAnswer;
}

void KeyStateService::Reset() {
  m_lastKey = -1;
  m_lastAnswer = false;
  m_dropEscape = false;
}

bool KeyStateService::DroppingEscape() const {
  return m_dropEscape && std::chrono::steady_clock::now() - m_escapeSeen < std::chrono::seconds(3);
}

}  // namespace tv
