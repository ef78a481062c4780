/*
 * Shows the main window's message boxes through the dialogs seam, captioned with the program
 * title. Error also puts the title into the text and uses the error style.
 */
#include "quarn/app/ui/frame_messages.h"

#include "quarn/app/ui/frame_dialogs.h"
#include "quarn/services/program_context.h"
#include "shared/widgets/ui_text.h"

namespace {

constexpr int kErrorIcon = 16;

}  // namespace

QString CFrameMessages::Caption() {
    return FromBytes(g_strProgramTitle.Get());
}

int CFrameMessages::Show(std::string_view text, int type) const {
    return m_dialogs.MessageBox(m_owner, FromBytes(text), Caption(), type);
}

void CFrameMessages::Error(std::string_view text) const {
    Show(WithProgramTitle(text), kErrorIcon);
}
