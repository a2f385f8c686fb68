#pragma once
// The drawing program's automation object on the user's session bus:
// service and interface "Tevara.Document", object "/Tevara/Document".  Each
// slot is one method of DocAutomation (same order, so the introspection
// lists them in dispatch order); strings are UTF-8 on the bus and CP932
// inside, paths UTF-8.  Calls that arrive while a modal dialog is open or
// while another call runs get the error "Tevara.Error.Busy".
#include <QDBusContext>
#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>
#include <string>

namespace tv {

class CDrawApp;
class DocAutomation;
class DrawSession;

inline constexpr const char* kAutomationService = "Tevara.Document";
inline constexpr const char* kAutomationPath = "/Tevara/Document";
inline constexpr const char* kAutomationBusyError = "Tevara.Error.Busy";

// The activation file of the service: "<data home>/dbus-1/services/
// Tevara.Document.service" with Exec = the program and "-Automation".
std::filesystem::path AutomationServiceFilePath(const std::filesystem::path& dataHome);
std::string AutomationServiceFileText(const std::filesystem::path& program);
// Writes the file when its content differs (atomically); false on failure.
bool WriteAutomationServiceFile(const std::filesystem::path& dataHome,
                                const std::filesystem::path& program);
// Removes it; false when it could not be removed.
bool RemoveAutomationServiceFile(const std::filesystem::path& dataHome);
// $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path XdgDataHome();
// Whether a bus address names a transport other than local sockets (tcp:,
// nonce-tcp:): the service refuses those.
bool IsRemoteBusAddress(const std::string& address);

class AutomationService : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "Tevara.Document")
 public:
  AutomationService(DocAutomation& automation, QObject* parent = nullptr);
  ~AutomationService() override;
  // Registers the object and claims the name on the session bus; false
  // (with *error) when the bus is missing, remote or the name is taken.
  bool Start(QString* error);

 public slots:
  void Quit();
  void New();
  void Open(const QString& path);
  void SaveAs(const QString& path);
  void Redraw();
  void AddLine(double x1, double y1, double x2, double y2);
  void AddCircle(double x, double y, double r);
  void AddArc(double x, double y, double r, double start, double sweep);
  void AddPoint(double x, double y);
  void SetFormat(int n, double height, double width, double spacing, const QString& direction);
  void AddText(double x, double y, const QString& text);
  void SetColor(const QString& name);
  void SetLineType(const QString& name);
  void SetPaper(const QString& name);
  void SetScale(double scale, int mode);
  void MoveTo(double x, double y);
  void MoveToRel(double dx, double dy);
  void LineTo(double x, double y);
  void LineToRel(double dx, double dy);
  void OpenPart(double x, double y, const QString& path, int flag);
  void SaveAsPart(double x, double y, const QString& path);
  void SetOrigin(int code);
  bool Init();
  void SetVisible(int show);
  void SetLayerGroup(int n);
  void SetLayer(int n);
  void SetColorNo(int n);
  void SetLineTypeNo(int n);
  void SetLineWide(int n);
  void SetTextFormat(int n);
  void SetTextAngle(double angle);
  void SetTextAlign(const QString& code);
  void SetLayerGroupName(const QString& name);
  void SetLayerGroupScale(double scale);
  void SetLayerName(const QString& name);
  void SetPartAngle(double angle);
  void SetPartFactor(double x, double y);
  void SetPartLayer(int mode);
  bool TextReplace(const QString& listPath);
  void SetTextGap(double gap);
  void StartGroup();
  void EndGroup();
  int GetVersion();
  void SetRGB(int r, int g, int b);
  void AddEllipse(double x, double y, double a, double b, double angle);
  void AddEllipseArc(double x, double y, double a, double b, double angle, double start,
                     double sweep);
  void AddMarker(double x, double y, int kind, double size, double angle);
  QString GetAuthor();
  void SetAuthor(const QString& name);
  QString GetOrganization();
  void SetOrganization(const QString& name);
  bool FindText(int mode, const QString& words);
  QString FindBehindText(const QString& text, double maxTop, double dx, double dy);
  void SetFindArea(int all);
  QString FindTextRight(const QString& text);
  bool OpenChecked(const QString& path, QString& message);
  bool SaveAsChecked(const QString& path, QString& message);

 private:
  // False (after the busy reply) when the call must not run now.
  bool Enter();
  class Guard;
  DocAutomation& a_;
  bool running_ = false;
};

// Wires the program's automation: the methods over the view's session with
// the program's open, save and window hooks, the service on the bus.  Null
// with *error when the service could not start.
std::unique_ptr<AutomationService> StartProgramAutomation(CDrawApp& app, QString* error);

}  // namespace tv
