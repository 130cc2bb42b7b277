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
    at.console.WaitKey();
    EndTitleProgram(at, 1);
}

}  // namespace air
