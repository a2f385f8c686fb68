/*
 * Drives a transformation service through its web form. RunWebTransform reads a local file that
 * names the service, fetches the page, and fills the form "zfx" with the local files and the
 * user's answers. After the host is confirmed it submits the form and downloads the files named in
 * the answer's form over the local ones. Each step returns its own WebRunEnd at the first failure.
 * Local text is CP932 and parsed page text UTF-8, so values are converted to the page's encoding
 * when sent. DownloadWebScript separately fetches a script into a private temporary folder.
 */
#include "cad/tools/network/web_transform.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <QRandomGenerator>
#include <QUrlQuery>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "cad/res/res.h"
#include "cad/tools/external/ext_web_hook.h"
#include "cad/tools/network/update_check.h"
#include "platform/cp932.h"
#include "platform/shared_library.h"
#include "platform/temp_dir.h"

namespace tv::net {

namespace {

// Only ASCII letters change, so the bytes of UTF-8 text stay intact and the locale plays no part.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// libxml2's HTML parser, loaded the first time a page's form is read.
// xmlFree is a variable of the library's: a pointer to its release call.
#define CW_XML_CALLS(X)                                                                     \
  X(htmlReadMemory) X(xmlDocGetRootElement) X(xmlFreeDoc) X(xmlGetProp) X(xmlHasProp)      \
  X(xmlNodeGetContent) X(xmlStrcasecmp) X(xmlFree)
CW_LIBRARY_CALLS(XmlCalls, CW_XML_CALLS);

// ParseHtmlForm tests this pointer for null before it calls the helpers below, which use it
// unchecked.
const XmlCalls* Xml() { return cw::LoadLibraryCalls<XmlCalls>("libxml2.so.2"); }

// xmlGetProp returns a copy that the caller must release with the library's own call. A missing
// attribute and an empty one both give "", so HasProp is needed to tell them apart.
std::string Prop(xmlNode* node, const char* name) {
  xmlChar* v = Xml()->xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!v) return {};
  std::string s(reinterpret_cast<const char*>(v));
  (*Xml()->xmlFree)(v);
  return s;
}

bool HasProp(xmlNode* node, const char* name) {
  return Xml()->xmlHasProp(node, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

std::string Content(xmlNode* node) {
  xmlChar* v = Xml()->xmlNodeGetContent(node);
  if (!v) return {};
  std::string s(reinterpret_cast<const char*>(v));
  (*Xml()->xmlFree)(v);
  return s;
}

bool Named(xmlNode* node, const char* tag) {
  return node->type == XML_ELEMENT_NODE && node->name &&
         Xml()->xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(tag)) == 0;
}

// Searches depth first in document order, so the first form whose name or id matches wins. A null
// node, such as an empty document's root, simply finds nothing.
xmlNode* FindForm(xmlNode* node, std::string_view formName) {
  for (xmlNode* n = node; n; n = n->next) {
    if (Named(n, "form") && (Prop(n, "name") == formName || Prop(n, "id") == formName)) return n;
    if (xmlNode* found = FindForm(n->children, formName)) return found;
  }
  return nullptr;
}

// Appends the fields in document order, which is also the order they are sent in. Fields without a
// name are left out, as a browser would not send them.
void CollectFields(xmlNode* node, std::vector<HtmlField>& out) {
  for (xmlNode* n = node; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (Named(n, "input") || Named(n, "button")) {
      HtmlField f;
      f.name = Prop(n, "name");
      f.type = Lower(Prop(n, "type"));
      // The HTML defaults: an input without a type is a text field, a button without one submits.
      if (f.type.empty()) f.type = Named(n, "button") ? "submit" : "text";
      f.value = Prop(n, "value");
      f.checked = HasProp(n, "checked");
      if (!f.name.empty()) out.push_back(std::move(f));
    } else if (Named(n, "textarea")) {
      HtmlField f;
      f.name = Prop(n, "name");
      f.type = "textarea";
      f.value = Content(n);
      if (!f.name.empty()) out.push_back(std::move(f));
      // The text inside has already become the value, so the children are not searched for further
      // fields.
      continue;
    } else if (Named(n, "select")) {
      HtmlField f;
      f.name = Prop(n, "name");
      f.type = "select";
      // The selected option's value, else the first option's.
      bool first = true;
      for (xmlNode* o = n->children; o; o = o->next) {
        if (!Named(o, "option")) continue;
        const bool selected = HasProp(o, "selected");
        // The first option is taken provisionally and a selected one replaces it. With options A,
        // B (selected), C the value goes from A to B and the loop stops; with none selected A
        // stays. HasProp keeps an explicit empty value from being replaced by the option's text.
        if (first || selected) f.value = HasProp(o, "value") ? Prop(o, "value") : Content(o);
        first = false;
        if (selected) break;
      }
      if (!f.name.empty()) out.push_back(std::move(f));
      continue;
    }
    CollectFields(n->children, out);
  }
}

// Expects lower case, which is what CharsetOf returns.
bool IsUtf8(const QByteArray& charset) {
  return charset.contains("utf-8") || charset.contains("utf8");
}

// A value in the encoding the page takes: UTF-8 pages get UTF-8, all others
// (Shift_JIS, CP932 or none declared) CP932.
QByteArray FromUtf8(const std::string& utf8, bool utf8Page) {
  // Serves the names and values taken from the page, since libxml2 hands out UTF-8 whatever the
  // page's encoding was.
  if (utf8Page) return QByteArray::fromStdString(utf8);
  return QByteArray::fromStdString(cw::Utf8ToCp932(utf8));
}
// The counterpart for values of this run, which are CP932 and pass unchanged to a page that is not
// UTF-8.
QByteArray FromCp932(const std::string& cp932, bool utf8Page) {
  if (!utf8Page) return QByteArray::fromStdString(cp932);
  return QByteArray::fromStdString(cw::Cp932ToUtf8(cp932));
}

QByteArray FormEncode(const QByteArray& bytes) {
  // Blanks are spared from the encoding so that they alone become '+'; a real plus is already
  // "%2B" by then. "a b+c" becomes "a b%2Bc" and then "a+b%2Bc".
  QByteArray e = bytes.toPercentEncoding(QByteArray(), QByteArray(" "));
  e.replace(' ', '+');
  return e;
}

bool ReadWholeFile(const std::string& path, std::string* out) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *out = s.str();
  return true;
}

// The port appears only when the address states one, so a confirmation for "h" does not cover
// "h:8080".
QString HostText(const QUrl& url) {
  QString h = url.host();
  if (url.port() >= 0) h += u':' + QString::number(url.port());
  return h;
}

// The whole text is CP932: the provider comes unconverted from the program file, and the literal
// is converted to match.
std::string Prompt(unsigned id, const std::string& provider) {
  std::string text;
  if (!provider.empty()) {
    std::string lead(res::StringCp932(862));
    const size_t at = lead.find("%s");
    if (at != std::string::npos) lead.replace(at, 2, provider);
    text = lead;
  }
  text += res::StringCp932(id);
  text += cw::Utf8ToCp932("  Alt+Ctrlで中止");
  return text;
}

// An empty name stays empty and does not turn into the folder itself, so reading it fails and the
// caller skips that file.
std::string Resolve(const std::string& workDir, const std::string& name) {
  if (name.empty() || name.front() == '/' || workDir.empty()) return name;
  return (std::filesystem::path(workDir) / name).string();
}

}  // namespace

const HtmlField* HtmlForm::Find(std::string_view name) const {
  for (const HtmlField& f : fields)
    if (f.name == name) return &f;
  return nullptr;
}
HtmlField* HtmlForm::Find(std::string_view name) {
  for (HtmlField& f : fields)
    if (f.name == name) return &f;
  return nullptr;
}

ZfxService ParseZfx(std::string_view text) {
  ZfxService s;
  static constexpr std::string_view kKeys[] = {"##ZFXPVD", "##ZFXSRV", "##ZFXURL"};
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.remove_suffix(1);
    for (int k = 0; k < 3; ++k) {
      const size_t at = line.find(kKeys[k]);
      if (at == std::string_view::npos) continue;
      // Each key has 8 characters and the one after it is skipped as a separator, so the value
      // starts at at + 9. In "##ZFXPVD=Acme" that is the 'A'. A line that ends right after the key
      // gives an empty value, and a later line with the same key replaces an earlier one.
      const std::string value(at + 9 <= line.size() ? line.substr(at + 9) : std::string_view());
      (k == 0 ? s.provider : k == 1 ? s.servicePath : s.baseUrl) = value;
      break;
    }
  }
  return s;
}

HtmlForm ParseHtmlForm(const QByteArray& html, std::string_view formName,
                       const QByteArray& charset) {
  HtmlForm form;
  const XmlCalls* xml = Xml();
  if (html.isEmpty() || !xml) return form;
  // Without a declared charset a null encoding is passed, and libxml2 works it out from the page.
  const std::string enc = charset.toStdString();
  htmlDocPtr doc = xml->htmlReadMemory(html.constData(), static_cast<int>(html.size()), nullptr,
                                  enc.empty() ? nullptr : enc.c_str(),
                                  HTML_PARSE_RECOVER | HTML_PARSE_NOERROR |
                                      HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  if (!doc) return form;
  // Everything is copied into strings while the document exists, so the returned form stays valid
  // after xmlFreeDoc.
  if (xmlNode* f = FindForm(xml->xmlDocGetRootElement(doc), formName)) {
    form.found = true;
    form.action = Prop(f, "action");
    form.method = Lower(Prop(f, "method"));
    // HTML's default for a form without a method.
    if (form.method.empty()) form.method = "get";
    form.enctype = Lower(Prop(f, "enctype"));
    CollectFields(f->children, form.fields);
  }
  xml->xmlFreeDoc(doc);
  return form;
}

const char* WebKindWord(int kind) {
  switch (kind) {
    case 1: return "pt";
    case 2: return "jw";
    case 3: return "tv";
    case 4: return "tt";
    default: return "";
  }
}

WebRunEnd RunWebTransform(const cw::ext::WebRunRequest& request, const WebRunHooks& hooks) {
  std::string programText;
  if (!ReadWholeFile(request.programPath, &programText)) {
    if (hooks.report)
      hooks.report(QStringLiteral("%1\nファイルを開けません。")
                       .arg(QString::fromStdString(cw::Cp932ToUtf8(request.programPath))));
    return WebRunEnd::NoProgramFile;
  }
  // The text is kept as the raw CP932 bytes of the file, so its fields are converted wherever a
  // URL or a message needs them.
  const ZfxService service = ParseZfx(programText);
  const auto show = [&](unsigned id) {
    if (request.showPrompt) request.showPrompt(Prompt(id, service.provider));
  };
  FetchOptions fetch = hooks.fetch;
  // Each request of the run gets this poll, the result downloads included, since their options are
  // copied from these.
  fetch.abortRequested = request.abortRequested;
  // A user's abort is reported as such, whichever step it interrupted.
  const auto ended = [](const FetchResult& r, WebRunEnd otherwise) {
    return r.aborted ? WebRunEnd::Aborted : otherwise;
  };

  show(863);
  const QUrl base(QString::fromStdString(cw::Cp932ToUtf8(service.baseUrl)));
  const QUrl pageUrl(QString::fromStdString(cw::Cp932ToUtf8(service.baseUrl + service.servicePath)));
  const FetchResult page = HttpGet(pageUrl, fetch);
  if (!page.ok) return ended(page, WebRunEnd::PageFailed);

  const QByteArray charset = CharsetOf(page.contentType);
  HtmlForm form = ParseHtmlForm(page.body, "zfx", charset);
  if (!form.found) return WebRunEnd::FormMissing;

  // The values this run sets, CP932 as the local files hold them.
  std::map<std::string, std::string> set;
  // A value may only be set if the form has a field for it. These checks all come before the
  // submission, so a form that does not fit gets no data.
  if (!form.Find("typ")) return WebRunEnd::ElementMissing;
  set["typ"] = WebKindWord(request.exchangeKind);
  std::string text;
  // An interchange file that cannot be read is no error: "txt" then keeps the value the form gave
  // it.
  if (ReadWholeFile(Resolve(request.workDir, request.interchangePath), &text)) {
    if (!form.Find("txt")) return WebRunEnd::ElementMissing;
    set["txt"] = text;
  }
  // Kind 2 has no figure file. The download of the figure below repeats the kind and path tests
  // and has to stay in step with them.
  if (request.exchangeKind != 2 && !request.figurePath.empty() &&
      ReadWholeFile(Resolve(request.workDir, request.figurePath), &text)) {
    if (!form.Find("pt")) return WebRunEnd::ElementMissing;
    set["pt"] = text;
  }
  for (size_t i = 0; i < request.answers.size(); ++i) {
    // Answer 0 goes to "op0", answer 1 to "op1" and so on.
    const std::string name = "op" + std::to_string(i);
    if (!form.Find(name)) return WebRunEnd::ElementMissing;
    set[name] = request.answers[i];
  }

  QUrl action = form.action.empty() ? page.finalUrl
                                    : page.finalUrl.resolved(QUrl(QString::fromStdString(form.action)));
  if (action.scheme() != u"http" && action.scheme() != u"https") return WebRunEnd::SubmitFailed;
  const QString host = HostText(action);
  // Up to here only the page was requested and none of the user's data was sent. A host is
  // remembered only after a Yes; without a set to remember it in, each run asks, and without a
  // confirmSubmit hook the run is declined.
  if (!hooks.confirmedHosts || !hooks.confirmedHosts->count(host)) {
    const QString provider = QString::fromStdString(cw::Cp932ToUtf8(service.provider));
    if (!hooks.confirmSubmit || !hooks.confirmSubmit(provider, host)) return WebRunEnd::Declined;
    if (hooks.confirmedHosts) hooks.confirmedHosts->insert(host);
  }

  // The form's own values as a browser would send them, with ours in place.
  const bool utf8Page = IsUtf8(charset);
  std::vector<std::pair<QByteArray, QByteArray>> pairs;
  for (const HtmlField& f : form.fields) {
    if (f.type == "submit" || f.type == "button" || f.type == "reset" || f.type == "image" ||
        f.type == "file")
      continue;
    // Looked up before the checked test below, so a checkbox or radio button that carries one of
    // our values is sent even if the page left it unchecked.
    auto own = set.find(f.name);
    if (own != set.end()) {
      pairs.emplace_back(FromUtf8(f.name, utf8Page), FromCp932(own->second, utf8Page));
      // Our value goes out once. Further fields of the same name, as in a radio group, are then
      // treated like ordinary fields.
      set.erase(own);
      continue;
    }
    // A browser sends nothing for an unchecked box or radio button.
    if ((f.type == "checkbox" || f.type == "radio") && !f.checked) continue;
    pairs.emplace_back(FromUtf8(f.name, utf8Page), FromUtf8(f.value, utf8Page));
  }

  show(864);
  FetchResult answer;
  if (form.method == "post" && form.enctype == "multipart/form-data") {
    // The boundary must not occur inside the files being sent; 64 random bits make that very
    // unlikely.
    const QByteArray boundary =
        "----cw" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    QByteArray body;
    for (const auto& [name, value] : pairs) {
      body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name +
              "\"\r\n\r\n" + value + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    answer = HttpPost(action, body, "multipart/form-data; boundary=" + boundary, fetch);
  } else {
    QByteArray encoded;
    for (const auto& [name, value] : pairs) {
      if (!encoded.isEmpty()) encoded += '&';
      encoded += FormEncode(name) + '=' + FormEncode(value);
    }
    if (form.method == "post") {
      answer = HttpPost(action, encoded, "application/x-www-form-urlencoded", fetch);
    } else {
      // The text is already percent-encoded, which StrictMode expects. A query the action already
      // had is replaced, as browsers do for GET forms.
      action.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
      answer = HttpGet(action, fetch);
    }
  }
  if (!answer.ok) return ended(answer, WebRunEnd::SubmitFailed);

  // The service answers with a page holding a form of the same name, whose fields carry the places
  // of the results relative to the base address.
  const HtmlForm result = ParseHtmlForm(answer.body, "zfx", CharsetOf(answer.contentType));
  const auto resultUrl = [&](const char* name, QUrl* url) {
    const HtmlField* f = result.found ? result.Find(name) : nullptr;
    if (!f) return WebRunEnd::ResultMissing;
    *url = QUrl(base.toString() + QString::fromStdString(f->value));
    if (!SameOrigin(*url, base) || (base.scheme() != u"http" && base.scheme() != u"https")) {
      if (hooks.report)
        hooks.report(QStringLiteral("%1\nWebサービスの外の結果は読み込みません。").arg(url->toDisplayString()));
      return WebRunEnd::OffOrigin;
    }
    return WebRunEnd::Done;
  };
  FetchOptions download = fetch;
  download.followRedirects = false;  // a redirect could leave the service's origin

  QUrl url;
  if (WebRunEnd e = resultUrl("setfnt", &url); e != WebRunEnd::Done) return e;
  QString error;
  // The result replaces the interchange file that was sent.
  if (!DownloadUrlToFile(url, Resolve(request.workDir, request.interchangePath), {}, &error,
                         download))
    return WebRunEnd::DownloadFailed;
  // The interchange file has already been replaced at this point, and a failure from here on
  // leaves the new one in place.
  if (request.exchangeKind != 2 && !request.figurePath.empty()) {
    if (WebRunEnd e = resultUrl("setfnp", &url); e != WebRunEnd::Done) return e;
    if (!DownloadUrlToFile(url, Resolve(request.workDir, request.figurePath), {}, &error,
                           download))
      return WebRunEnd::DownloadFailed;
  }
  return WebRunEnd::Done;
}

bool DownloadWebScript(const std::string& url, std::string* localPath,
                       const std::function<void(const QString&)>& prompt, QString* error) {
  cw::CFileException fileError;
  const std::filesystem::path base = cw::PrivateTempBase(&fileError);
  // An empty base is passed through, so the single test below covers both steps, and fileError
  // tells which one failed.
  const std::filesystem::path folder =
      base.empty() ? base : cw::PrivateNamedFolder(base, "web", &fileError);
  if (folder.empty()) {
    if (error) *error = QString::fromStdString(fileError.GetErrorMessage());
    return false;
  }
  const std::string target = (folder / cw::ext::kDownloadedWebScriptName).string();
  FetchOptions options;
  // A script may have at most 1048576 bytes, well below the default cap of 64 MiB.
  options.maxBytes = 1 << 20;
  if (!DownloadUrlToFile(QUrl(QString::fromStdString(cw::Cp932ToUtf8(url))), target, prompt,
                         error, options))
    return false;
  // Set only on success; after a failure the caller's path is unchanged.
  if (localPath) *localPath = target;
  return true;
}

}  // namespace tv::net
