/*
 * Offers the drawing program's commands to other processes over the session bus.
 * StartProgramAutomation builds a DocAutomation over the view's session, fills its hooks and then
 * starts the service. A bus call enters a slot, must pass Enter, is marked as running by a Guard,
 * has its strings converted and is handed to the matching DocAutomation method. The running_ flag
 * shared by Enter and Guard lets one call run at a time. The functions at the top need no service
 * object: they handle the activation file and judge the bus address.
 */
#include "cad/shell/automation/automation_service.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QTimer>
#include <QWidget>

#include "cad/tools/external/ext_helpers.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "cad/formats/doc_file_io.h"
#include "cad/model/draw_doc.h"
#include "cad/session/automation.h"
#include "cad/session/draw_session.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/file_commands.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/frame/ui_globals.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/view/draw_view.h"
#include "platform/cp932.h"

namespace tv {

// ---- the activation file ------------------------------------------------------------------

std::filesystem::path XdgDataHome() {
  // The variable counts only when it holds an absolute path; a relative or empty value falls
  // through to HOME. With HOME unset or empty too, the result is /.local/share.
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data == '/') return data;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/") / ".local" / "share";
}

std::filesystem::path AutomationServiceFilePath(const std::filesystem::path& dataHome) {
  return dataHome / "dbus-1" / "services" / (std::string(kAutomationService) + ".service");
}

std::string AutomationServiceFileText(const std::filesystem::path& program) {
  // The Exec line is split at blanks by the bus; a path holding blanks or
  // quotes is quoted.
  std::string exe = program.string();
  // A path such as /opt/my app/t is put in double quotes, and a double quote or backslash inside
  // it gets a backslash in front. A path without these characters goes into the Exec line
  // unchanged.
  if (exe.find_first_of(" \t\"'\\") != std::string::npos) {
    std::string q = "\"";
    for (char c : exe) {
      if (c == '"' || c == '\\') q += '\\';
      q += c;
    }
    exe = q + "\"";
  }
  return "[D-BUS Service]\nName=" + std::string(kAutomationService) + "\nExec=" + exe +
         " -Automation\n";
}

bool WriteAutomationServiceFile(const std::filesystem::path& dataHome,
                                const std::filesystem::path& program) {
  // Answers true without writing when the file already holds exactly this text. A file that is
  // missing or cannot be opened for reading goes on to the write.
  const std::filesystem::path file = AutomationServiceFilePath(dataHome);
  const std::string text = AutomationServiceFileText(program);
  {
    std::ifstream in(file, std::ios::binary);
    if (in) {
      const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (old == text) return true;
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return false;
  std::string message;
  return WriteBytesAtomically(file, std::vector<std::uint8_t>(text.begin(), text.end()),
                              &message) == 0;
}

bool RemoveAutomationServiceFile(const std::filesystem::path& dataHome) {
  std::error_code ec;
  // Removing a file that is not there sets no error code, so that case also answers true.
  std::filesystem::remove(AutomationServiceFilePath(dataHome), ec);
  return !ec;
}

bool IsRemoteBusAddress(const std::string& address) {
  // Addresses are separated by ';'; each begins with its transport name.
  std::size_t at = 0;
  // For "unix:path=/run/bus;tcp:host=h" the first round tests the unix entry, the second starts
  // behind the ';' and finds the tcp: prefix, so one network entry anywhere in the list is enough.
  // An empty address skips the loop and gives false.
  while (at < address.size()) {
    std::size_t end = address.find(';', at);
    if (end == std::string::npos) end = address.size();
    const std::string one = address.substr(at, end - at);
    if (one.rfind("tcp:", 0) == 0 || one.rfind("nonce-tcp:", 0) == 0) return true;
    at = end + 1;
  }
  return false;
}

// ---- the service ------------------------------------------------------------------------------

namespace {

std::string In(const QString& s) {
  std::size_t replaced = 0;
  // The count of replaced characters is ignored here, so a character CP932 lacks does not stop the
  // call. Drawing texts and layer names go through InStrict instead.
  std::string out = cw::Utf8ToCp932(s.toStdString(), &replaced);
  return out;
}

// A text the drawing cannot hold in CP932: nullopt.
bool InStrict(const QString& s, std::string* out) {
  std::size_t replaced = 0;
  *out = cw::Utf8ToCp932(s.toStdString(), &replaced);
  return replaced == 0;
}

// Paths must not pass through In: a name with characters outside CP932 would no longer match its
// file.
std::string Path(const QString& s) { return s.toStdString(); }

QString Out(const std::string& cp932) { return QString::fromStdString(cw::Cp932ToUtf8(cp932)); }

}  // namespace

// Marks a call as running while the object lives, so a return from the slot or an exception
// unwinding it clears the flag. A plain bool is enough, since Enter refuses a second call before a
// second Guard could exist.
class AutomationService::Guard {
 public:
  explicit Guard(AutomationService& s) : s_(s) { s_.running_ = true; }
  ~Guard() { s_.running_ = false; }

 private:
  AutomationService& s_;
};

// Keeps only a reference, so automation must stay alive for as long as calls can arrive;
// ProgramAutomation below sees to that by owning it.
AutomationService::AutomationService(DocAutomation& automation, QObject* parent)
    : QObject(parent), a_(automation) {}

AutomationService::~AutomationService() {
  // This is the same shared connection that Start used. The code here must not touch a_: in
  // ProgramAutomation the owned object is already destroyed when the base destructor runs.
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) {
    bus.unregisterObject(QString::fromLatin1(kAutomationPath));
    bus.unregisterService(QString::fromLatin1(kAutomationService));
  }
}

// error is written without a null test, so the caller must pass a valid pointer. A false result
// leaves neither the object nor the name registered.
bool AutomationService::Start(QString* error) {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // The test comes before sessionBus, because asking for that connection can already open it. An
  // unset variable passes and leaves finding the bus to Qt.
  if (address && IsRemoteBusAddress(address)) {
    *error = QStringLiteral("the session bus address names a network transport; refused");
    return false;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    *error = QStringLiteral("no session bus: ") + bus.lastError().message();
    return false;
  }
  // The object is registered before the name is claimed, so a client that waits for the name finds
  // the object in place. ExportAllSlots is needed because the slots carry no Q_SCRIPTABLE mark.
  if (!bus.registerObject(QString::fromLatin1(kAutomationPath), this,
                          QDBusConnection::ExportAllSlots)) {
    *error = QStringLiteral("the object could not be registered: ") + bus.lastError().message();
    return false;
  }
  if (!bus.registerService(QString::fromLatin1(kAutomationService))) {
    *error = QStringLiteral("the name Tevara.Document is taken: ") + bus.lastError().message();
    // Without this, a failed start would leave the object reachable under the connection's unique
    // name.
    bus.unregisterObject(QString::fromLatin1(kAutomationPath));
    return false;
  }
  return true;
}

// A call may run an event loop of its own, in which the next bus message can be delivered;
// running_ turns that nested call away.
bool AutomationService::Enter() {
  if (!running_ && !QApplication::activeModalWidget() && !ExtProcessWaiting()) return true;
  // A slot called from inside the program has no bus message to answer. For a bus call the error
  // takes the place of the normal reply, so the value the slot then returns is not sent.
  if (calledFromDBus())
    sendErrorReply(QString::fromLatin1(kAutomationBusyError),
                   QStringLiteral("Tevara7 is busy (a dialog is open or a call is running)"));
  return false;
}

// Must be the first statement of a slot. The argument is the value to return on refusal: (false)
// gives "return false", an empty list gives a plain return for void slots. The Guard is created
// only after Enter has agreed, so a refused call does not clear the flag of the one still running.
#define CW_AUTOMATION_ENTER(...) \
  if (!Enter()) return __VA_ARGS__; \
  Guard guard(*this)

void AutomationService::Quit() {
  CW_AUTOMATION_ENTER();
  a_.Quit();
}
void AutomationService::New() {
  CW_AUTOMATION_ENTER();
  a_.New();
}
void AutomationService::Open(const QString& path) {
  CW_AUTOMATION_ENTER();
  a_.Open(Path(path));
}
void AutomationService::SaveAs(const QString& path) {
  CW_AUTOMATION_ENTER();
  a_.SaveAs(Path(path));
}
void AutomationService::Redraw() {
  CW_AUTOMATION_ENTER();
  a_.Redraw();
}
void AutomationService::AddLine(double x1, double y1, double x2, double y2) {
  CW_AUTOMATION_ENTER();
  a_.AddLine(x1, y1, x2, y2);
}
void AutomationService::AddCircle(double x, double y, double r) {
  CW_AUTOMATION_ENTER();
  a_.AddCircle(x, y, r);
}
void AutomationService::AddArc(double x, double y, double r, double start, double sweep) {
  CW_AUTOMATION_ENTER();
  a_.AddArc(x, y, r, start, sweep);
}
void AutomationService::AddPoint(double x, double y) {
  CW_AUTOMATION_ENTER();
  a_.AddPoint(x, y);
}
void AutomationService::SetFormat(int n, double height, double width, double spacing,
                                  const QString& direction) {
  CW_AUTOMATION_ENTER();
  a_.SetFormat(n, height, width, spacing, In(direction));
}
void AutomationService::AddText(double x, double y, const QString& text) {
  CW_AUTOMATION_ENTER();
  std::string cp932;
  // A text that CP932 cannot hold is dropped whole. The slot returns nothing, so the client gets
  // the same reply as for a text that was passed on.
  if (InStrict(text, &cp932)) a_.AddText(x, y, cp932);
}
void AutomationService::SetColor(const QString& name) {
  CW_AUTOMATION_ENTER();
  a_.SetColor(In(name));
}
void AutomationService::SetLineType(const QString& name) {
  CW_AUTOMATION_ENTER();
  a_.SetLineType(In(name));
}
void AutomationService::SetPaper(const QString& name) {
  CW_AUTOMATION_ENTER();
  a_.SetPaper(In(name));
}
void AutomationService::SetScale(double scale, int mode) {
  CW_AUTOMATION_ENTER();
  a_.SetScale(scale, mode);
}
void AutomationService::MoveTo(double x, double y) {
  CW_AUTOMATION_ENTER();
  a_.MoveTo(x, y);
}
void AutomationService::MoveToRel(double dx, double dy) {
  CW_AUTOMATION_ENTER();
  a_.MoveToRel(dx, dy);
}
void AutomationService::LineTo(double x, double y) {
  CW_AUTOMATION_ENTER();
  a_.LineTo(x, y);
}
void AutomationService::LineToRel(double dx, double dy) {
  CW_AUTOMATION_ENTER();
  a_.LineToRel(dx, dy);
}
void AutomationService::OpenPart(double x, double y, const QString& path, int flag) {
  CW_AUTOMATION_ENTER();
  a_.OpenPart(x, y, Path(path), flag);
}
void AutomationService::SaveAsPart(double x, double y, const QString& path) {
  CW_AUTOMATION_ENTER();
  a_.SaveAsPart(x, y, Path(path));
}
void AutomationService::SetOrigin(int code) {
  CW_AUTOMATION_ENTER();
  a_.SetOrigin(code);
}
bool AutomationService::Init() {
  CW_AUTOMATION_ENTER(false);
  return a_.Init();
}
void AutomationService::SetVisible(int show) {
  CW_AUTOMATION_ENTER();
  a_.SetVisible(show);
}
void AutomationService::SetLayerGroup(int n) {
  CW_AUTOMATION_ENTER();
  a_.SetLayerGroup(n);
}
void AutomationService::SetLayer(int n) {
  CW_AUTOMATION_ENTER();
  a_.SetLayer(n);
}
void AutomationService::SetColorNo(int n) {
  CW_AUTOMATION_ENTER();
  a_.SetColorNo(n);
}
void AutomationService::SetLineTypeNo(int n) {
  CW_AUTOMATION_ENTER();
  a_.SetLineTypeNo(n);
}
void AutomationService::SetLineWide(int n) {
  CW_AUTOMATION_ENTER();
  a_.SetLineWide(n);
}
void AutomationService::SetTextFormat(int n) {
  CW_AUTOMATION_ENTER();
  a_.SetTextFormat(n);
}
void AutomationService::SetTextAngle(double angle) {
  CW_AUTOMATION_ENTER();
  a_.SetTextAngle(angle);
}
void AutomationService::SetTextAlign(const QString& code) {
  CW_AUTOMATION_ENTER();
  a_.SetTextAlign(In(code));
}
void AutomationService::SetLayerGroupName(const QString& name) {
  CW_AUTOMATION_ENTER();
  std::string cp932;
  if (InStrict(name, &cp932)) a_.SetLayerGroupName(cp932);
}
void AutomationService::SetLayerGroupScale(double scale) {
  CW_AUTOMATION_ENTER();
  a_.SetLayerGroupScale(scale);
}
void AutomationService::SetLayerName(const QString& name) {
  CW_AUTOMATION_ENTER();
  std::string cp932;
  if (InStrict(name, &cp932)) a_.SetLayerName(cp932);
}
void AutomationService::SetPartAngle(double angle) {
  CW_AUTOMATION_ENTER();
  a_.SetPartAngle(angle);
}
void AutomationService::SetPartFactor(double x, double y) {
  CW_AUTOMATION_ENTER();
  a_.SetPartFactor(x, y);
}
void AutomationService::SetPartLayer(int mode) {
  CW_AUTOMATION_ENTER();
  a_.SetPartLayer(mode);
}
bool AutomationService::TextReplace(const QString& listPath) {
  CW_AUTOMATION_ENTER(false);
  return a_.TextReplace(Path(listPath));
}
void AutomationService::SetTextGap(double gap) {
  CW_AUTOMATION_ENTER();
  a_.SetTextGap(gap);
}
void AutomationService::StartGroup() {
  CW_AUTOMATION_ENTER();
  a_.StartGroup();
}
void AutomationService::EndGroup() {
  CW_AUTOMATION_ENTER();
  a_.EndGroup();
}
int AutomationService::GetVersion() {
  CW_AUTOMATION_ENTER(0);
  return static_cast<int>(a_.GetVersion());
}
void AutomationService::SetRGB(int r, int g, int b) {
  CW_AUTOMATION_ENTER();
  a_.SetRGB(r, g, b);
}
void AutomationService::AddEllipse(double x, double y, double a, double b, double angle) {
  CW_AUTOMATION_ENTER();
  a_.AddEllipse(x, y, a, b, angle);
}
void AutomationService::AddEllipseArc(double x, double y, double a, double b, double angle,
                                      double start, double sweep) {
  CW_AUTOMATION_ENTER();
  a_.AddEllipseArc(x, y, a, b, angle, start, sweep);
}
void AutomationService::AddMarker(double x, double y, int kind, double size, double angle) {
  CW_AUTOMATION_ENTER();
  a_.AddMarker(x, y, kind, size, angle);
}
QString AutomationService::GetAuthor() {
  CW_AUTOMATION_ENTER(QString());
  return Out(a_.GetAuthor());
}
void AutomationService::SetAuthor(const QString& name) {
  CW_AUTOMATION_ENTER();
  a_.SetAuthor(In(name));
}
QString AutomationService::GetOrganization() {
  CW_AUTOMATION_ENTER(QString());
  return Out(a_.GetOrganization());
}
void AutomationService::SetOrganization(const QString& name) {
  CW_AUTOMATION_ENTER();
  a_.SetOrganization(In(name));
}
bool AutomationService::FindText(int mode, const QString& words) {
  CW_AUTOMATION_ENTER(false);
  return a_.FindText(mode, In(words));
}
QString AutomationService::FindBehindText(const QString& text, double maxTop, double dx,
                                          double dy) {
  CW_AUTOMATION_ENTER(QString());
  return Out(a_.FindBehindText(In(text), maxTop, dx, dy));
}
void AutomationService::SetFindArea(int all) {
  CW_AUTOMATION_ENTER();
  a_.SetFindArea(all);
}
QString AutomationService::FindTextRight(const QString& text) {
  CW_AUTOMATION_ENTER(QString());
  return Out(a_.FindTextRight(In(text)));
}
// QtDBus exports the non-const reference message as a second output value after the returned bool.
// A refused call leaves it untouched.
bool AutomationService::OpenChecked(const QString& path, QString& message) {
  CW_AUTOMATION_ENTER(false);
  std::string m;
  const bool ok = a_.OpenChecked(Path(path), &m);
  // The message is UTF-8 already, so it must not go through Out, which expects CP932.
  message = QString::fromStdString(m);
  return ok;
}
bool AutomationService::SaveAsChecked(const QString& path, QString& message) {
  CW_AUTOMATION_ENTER(false);
  std::string m;
  const bool ok = a_.SaveAsChecked(Path(path), &m);
  message = QString::fromStdString(m);
  return ok;
}

#undef CW_AUTOMATION_ENTER

// ---- the program's wiring ------------------------------------------------------------------

namespace {

// The messages the program showed during a call, as one text (UTF-8);
// message boxes stay hidden meanwhile.
class QuietMessages {
 public:
  // Notes the old setting and the present number of messages. The destructor restores the old
  // setting instead of forcing true, so boxes that were off before stay off.
  explicit QuietMessages(CDrawApp& app)
      : app_(app), shown_(app.showMessages), first_(app.shownMessages.size()) {
    app_.showMessages = false;
  }
  ~QuietMessages() { app_.showMessages = shown_; }
  std::string Text() const {
    std::string t;
    // Starts at the count noted on construction: with 3 messages then and 5 now, entries 3 and 4
    // are joined by a line break. With none added the text stays empty, which the hooks below test
    // for.
    for (std::size_t i = first_; i < app_.shownMessages.size(); ++i) {
      if (!t.empty()) t += '\n';
      t += app_.shownMessages[i];
    }
    return t;
  }

 private:
  CDrawApp& app_;
  bool shown_;
  std::size_t first_;
};

// The owner of the methods: they live as long as the service.
class ProgramAutomation : public AutomationService {
 public:
  // The base is initialised before owned_, so *a is read while a still holds the object. The later
  // move does not change the object's address, and the base's reference stays good.
  ProgramAutomation(std::unique_ptr<DocAutomation> a)
      : AutomationService(*a), owned_(std::move(a)) {}

 private:
  std::unique_ptr<DocAutomation> owned_;
};

}  // namespace

// The hooks keep plain pointers and references to app, frame, view, files and session, so all of
// these must outlive the returned service.
std::unique_ptr<AutomationService> StartProgramAutomation(CDrawApp& app, QString* error) {
  CMainFrame* frame = app.MainFrame();
  // A missing frame and a view of another class both end as a null view. The test below therefore
  // reaches frame->Files() only when there is a frame.
  auto* view = frame ? dynamic_cast<CDrawView*>(frame->DrawView()) : nullptr;
  if (!view || !frame->Files()) {
    *error = QStringLiteral("no drawing window");
    return nullptr;
  }
  DrawSession& session = view->Session();
  auto methods = std::make_unique<DocAutomation>(session);
  DocAutomation& a = *methods;
  a.productVersion = app.Settings().productVersion;
  FileCommands* files = frame->Files();
  a.hooks.newDocument = [&app] { return app.newDocument && app.newDocument(false); };
  a.hooks.open = [&app, files, frame, &session](const std::string& path, std::string* message) {
    QuietMessages quiet(app);
    app.Ui().AutomationOpening = 1;
    // The client's drawing is replaced without the question to save it.
    session.doc.SetModifiedFlag(false);
    // A hidden instance opens to convert or to read: nobody picks, so no
    // spatial index is laid out (a pick builds it when one comes).
    DocFileApp& f = files->FileApp();
    // exchange sets the new value and returns the old one, which is put back after the load so
    // that later opens keep their own setting.
    const bool index = std::exchange(f.prepareIndex, frame->isVisible());
    const bool ok = files->OpenDocumentFile(path);
    f.prepareIndex = index;
    app.Ui().AutomationOpening = 0;
    *message = quiet.Text();
    // A failure that showed no message gets the path and a general text, so the client does not
    // receive false with an empty message.
    if (!ok && message->empty()) *message = path + "\n" + OpenFailedText();
    return ok;
  };
  a.hooks.saveAs = [&app, files, &session](const std::string& path, std::string* message) {
    QuietMessages quiet(app);
    DocFileApp& f = files->FileApp();
    // FileApp is shared with the window's own file commands. The three values are put back whether
    // or not the save worked; otherwise later saves would keep running with the settings meant for
    // a client.
    const int ask = f.askOverwrite, backup = f.keepBackup;
    const bool automation = f.automationSave;
    f.askOverwrite = 0;
    f.keepBackup = 0;
    f.automationSave = true;
    app.Ui().AutomationSaving = 1;
    const bool ok = WriteFileByType(session.doc, path, f);
    app.Ui().AutomationSaving = 0;
    f.askOverwrite = ask;
    f.keepBackup = backup;
    f.automationSave = automation;
    if (ok) {
      // Only these six types make the written file the document's path and title; after a save to
      // another type this hook leaves both alone. The comparison is exact, so it depends on the
      // spelling FileTypeOf returns.
      const std::string type = FileTypeOf(path);
      for (const char* t : {"tvd", "sfc", "p21", "dxf", "jwc", "dwg"})
        if (type == t) session.doc.SetPathAndTitle(path, true);
    }
    *message = quiet.Text();
    if (!ok && message->empty()) *message = path + "\n" + SaveFailedText();
    return ok;
  };
  a.hooks.prepareClient = [&app, frame] {
    frame->hide();
    app.BuildMenuBar(true);
    frame->ResetAfterLoad();
  };
  a.hooks.setVisible = [frame, view](int show) {
    // 1 and every number not listed, negative ones included, show the window at its normal size.
    switch (show) {
      case 0: frame->hide(); break;
      case 2: frame->showMinimized(); break;
      case 3: frame->showMaximized(); break;
      default: frame->showNormal(); break;
    }
    if (show != 0) view->update();
  };
  a.hooks.redraw = [view, &session] {
    session.SyncCurrentSettings();
    view->RefreshView();
  };
  a.hooks.refreshPanes = [&session] { session.status.UpdatePaperScalePanes(); };
  a.hooks.quit = [] {
    // The reply goes out first; the loop then ends with exit code 0.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  };
  auto service = std::make_unique<ProgramAutomation>(std::move(methods));
  if (!service->Start(error)) return nullptr;
  return service;
}

}  // namespace tv
