// The mine's fire statue: the same statue as the one on the hills, but the
// water rules it. With its head under water it does not light again after a
// strike, a drowned mouth breathes no flame, and it crackles while it burns.
#include "src/stg07_Sulvane/Stage07Internal.h"

#include "src/stg05_Gravick/Stage05.h"

namespace {

// The fire's crackle in the stage's sound bank.
constexpr std::int32_t SvStatueFireSound = 4;

void SvStatueDisplay(Task* task) {
    FireStatueDraw(task, SulvaneObjectTexList(), SulvaneModel(SvStatueBody).drawn, SulvaneModel(SvStatueMouth).drawn,
                   SulvaneModel(SvStatueLid).drawn, true);
}

const FireStatueStyle SvStatueStyle = {SvStatueDisplay, SuimenGetHeight, SvStatueFireSound, "o_sv_firejizoo"};

} // namespace

void ObjectSvFirejizoo(Task* task) { FireStatueSetUp(task, &SvStatueStyle); }
