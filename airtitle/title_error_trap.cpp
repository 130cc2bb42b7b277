// The titles program's one error handler. A printer that is not ready (24,
// 25) is asked for and the failed operation tried again, as often as it
// takes; the printer layer goes on from the first byte the device did not
// take, so the page loses and doubles nothing. Every other failure shows its
// DOS error number, waits for a key and ends the program.
#include "airtitle/airtitle.h"
#include "number_text.h"

namespace air {

void TitleErrorTrap(Airtitle& at, int dosError) {
    TextScreen& s = at.screen;
    s.Locate(1, 40);
    s.SetColor(ColorRole::Status);
    if (dosError == dos::DeviceTimeout || dosError == dos::DeviceFault) {
        s.Print(" Turn Printer ON! Press <Any Key>.");
        s.EndLine();
        at.console.WaitKey();
        return;
    }
    s.Print(" DOS ERROR #" + NumberText(dosError, Precision::Single) + " Press <Any Key>.");
    s.EndLine();
    // What the failure was about, when the platform knows (who holds the
    // titles), under the message.
    if (const std::string& detail = at.errors.Detail(); !detail.empty()) {
        s.Locate(2, 40);
        s.Print(" " + detail.substr(0, TextScreen::Cols - 40));
    }
    at.console.WaitKey();
    EndTitleProgram(at, 1);
}

}  // namespace air
