// STAND-IN for the parts of the treasure hunters not built yet: the displays
// and passes draw nothing, and the hunt's radar and found-piece icons are not
// drawn. The loaders and the task
// already install and call them, so only these bodies change.
#include "src/figure/grumbols/Grumbols.h"

void GrumbolDisplay(Task*) {}
void UlvaiDisplay(Task*) {}
void ZirraDisplay(Task*) {}
void Vorra0Display(Task*) {}
void GrumbolShadePass(Task*) {}
void ZirraShadePass(Task*) {}
void Vorra0LatePass(Task*) {}
void HuntRadarDisplay(Task*) {}
