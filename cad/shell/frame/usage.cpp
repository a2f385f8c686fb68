/*
 * Provides the test for a help request and the help text; the test itself is passed on to the
 * platform's switch code.
 */
#include "cad/shell/frame/usage.h"

#include "platform/usage_switch.h"

namespace tv {

bool AsksForUsage(const std::vector<std::string>& args) { return cw::AsksForUsage(args); }

const char* UsageText() {
  // The pieces join into one string literal, so the pointer stays valid for the whole run and the
  // caller must not free it.
  return "使い方: Tevara7 [スイッチ...] [ファイル]\n"
         "\n"
         "  ファイル              開く図面 (.tvd .jww .jwc .dxf .sfc .p21 など) またはテンプレート\n"
         "  -dxf ファイル         DWG 変換で作られた DXF として開く\n"
         "  -dwg ファイル         -dxf と同じく開き、一時フォルダーにある変換の出力を開いたあと消す\n"
         "  -Register             ファイルの種類をデスクトップに登録する\n"
         "  -Unregister           ファイルの種類の登録を取り消して終了する\n"
         "  -Automation           自動化インターフェイスとして起動する (スプラッシュなし)\n"
         "  -Embedding            埋め込みサーバーとして起動する (スプラッシュなし)\n"
         "  -startup-time         最初の画面が描かれるまでの時間を標準出力に書く\n"
         "  -quit-after-start     最初の画面が描かれたら終了する\n"
         "  -h, --help            この使い方を表示して終了する\n"
         "\n"
         "スイッチは \"-\" でも \"--\" でも始められます。\n";
}

}  // namespace tv
