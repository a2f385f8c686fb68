#pragma once
// Wrappers of the outside DWG and DWF viewer controls.  No such control
// exists on this system: each wrapper knows its class identifier and window
// name, and every call reports that the control is unavailable, so the
// preview never chooses the control modes 2 to 5.
#include <QString>
#include <QWidget>

namespace lm {

class ViewerControl : public QWidget {
 public:
  using QWidget::QWidget;
  // Hosts the control; false here (no control can be created).
  bool CreateControl() { return false; }
  bool Available() const { return false; }
};

class CEModelViewControl : public ViewerControl {
 public:
  using ViewerControl::ViewerControl;
  static QString GetClsid() { return QStringLiteral("{1864C6ED-F7C2-4D69-9BCE-552C3471C4ED}"); }
  static QString WindowName() { return QStringLiteral("EmodeVw"); }
  bool SetSourcePath(const QString&) { return false; }
};

class CAcCtrl : public ViewerControl {
 public:
  using ViewerControl::ViewerControl;
  static QString GetClsid() { return QStringLiteral("{6C7DC044-FB1E-4140-9223-052E5ABE7D24}"); }
  static QString WindowName() { return QStringLiteral("TrueVw"); }
  // The control's result (not used); -1 when unavailable.
  long LoadFile(const QString&) { return -1; }
};

class CAvViewX : public ViewerControl {
 public:
  using ViewerControl::ViewerControl;
  static QString GetClsid() { return QStringLiteral("{8718C658-8956-11D2-BD21-0060B0A12A50}"); }
  static QString WindowName() { return QStringLiteral("VoloVw"); }
  bool SetSourcePath(const QString&) { return false; }
  bool SetEnabled(bool) { return false; }
};

class CAdDwfViewer : public ViewerControl {
 public:
  using ViewerControl::ViewerControl;
  static QString GetClsid() { return QStringLiteral("{A662DA7E-CCB7-4743-B71A-D817F6D575DF}"); }
  static QString WindowName() { return QStringLiteral("DwfVw"); }
  bool SetSourcePath(const QString&) { return false; }
};

// Whether the control of a mode (2 to 5 in the order above) is registered:
// never on this system.
inline bool ViewerControlRegistered(int mode) { (void)mode; return false; }

}  // namespace lm
