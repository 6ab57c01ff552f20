#pragma once
// Every module built into this program, registered from one list before the
// game starts. Each row is a subsystem's own registration: its module records
// for the module table and the page or hook tables it fills. A stage module,
// boss, kart race or garden joins by adding its row here; nothing registers
// itself (a static library drops objects nobody names).
void BuiltInModulesRegister();
