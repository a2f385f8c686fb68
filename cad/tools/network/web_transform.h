#pragma once
// The web transformation: a ".zfx" program file names a web service instead
// of a local program.  The runner loads the service's page, fills its form
// "zfx" with the interchange text, the figure text and the option answers,
// submits it and downloads the two result files the answer page names into
// the local interchange files.  When any step fails the local files keep
// their old content.
//
// Safety: the first submission to a host in a run is confirmed by the user
// (provider and host shown); result addresses must lie on the service's
// own origin (scheme, host and port of the base address) and are capped in
// size; every wait polls the abort request.
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "cad/tools/external/ext_web_hook.h"
#include "cad/tools/network/http_fetch.h"

namespace tv::net {

// The keywords of a ".zfx" file (CP932 values, as the file holds them).
struct ZfxService {
  std::string baseUrl;  // "##ZFXURL"
  std::string servicePath;  // "##ZFXSRV"
  std::string provider;  // "##ZFXPVD"
};
ZfxService ParseZfx(std::string_view fileText);

// One named control of an HTML form, values in UTF-8.
struct HtmlField {
  std::string name;
  std::string type;  // lower case: "text", "hidden", "textarea", "checkbox", "submit" ...
  std::string value;
  bool checked = false;
};
struct HtmlForm {
  bool found = false;
  std::string action;  // as written (may be relative or empty)
  std::string method;  // lower case, "get" when absent
  std::string enctype;  // lower case
  std::vector<HtmlField> fields;
  const HtmlField* Find(std::string_view name) const;
  HtmlField* Find(std::string_view name);
};
// The form named formName (attribute name or id) of an HTML page read with
// the libxml2 HTML parser; charset ("shift_jis", "utf-8" ...; empty: as the
// page declares) is the page's encoding.
HtmlForm ParseHtmlForm(const QByteArray& html, std::string_view formName,
                       const QByteArray& charset = {});

// The exchange kind's word for the element "typ".
const char* WebKindWord(int exchangeKind);

// What the runner needs of the program around it.
struct WebRunHooks {
  // The user agrees to send the drawing's data to host (provider may be
  // empty); asked once per host and run.
  std::function<bool(const QString& provider, const QString& host)> confirmSubmit;
  // A refusal worth telling the user (an address off the service's origin).
  std::function<void(const QString& text)> report;
  FetchOptions fetch;  // timeouts and size cap of every request
  // The hosts the user agreed to send to, kept by the caller for the
  // program's run (null: asked on every submission).
  std::set<QString>* confirmedHosts = nullptr;
};

// How a run ended (for tests and the log; the command reads the local
// files either way).
enum class WebRunEnd {
  Done,
  NoProgramFile,
  PageFailed,
  FormMissing,
  ElementMissing,
  Declined,
  SubmitFailed,
  ResultMissing,
  OffOrigin,
  DownloadFailed,
  Aborted,
};
WebRunEnd RunWebTransform(const cw::ext::WebRunRequest& request, const WebRunHooks& hooks);

// Downloads a web script (a link of kind 19) to "_temp_.zfx" in the
// program's private folder; *localPath gets its path.
bool DownloadWebScript(const std::string& url, std::string* localPath,
                       const std::function<void(const QString&)>& prompt, QString* error);

}  // namespace tv::net
