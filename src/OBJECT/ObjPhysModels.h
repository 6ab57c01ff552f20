#pragma once
// The loose objects' models, program data of the object library (ObjPhysModels.cpp).
#include "src/OBJECT/ObjectFramework.h"

struct ObjPhysModelSet {
    KwGcModel* crate;
    KwGcModel* solidBox;
    KwGcModel* switchBase;
    KwGcModel* switchCollar;
    KwGcModel* switchButton;
};
extern ObjPhysModelSet ObjPhysModels;
void ObjPhysModelsBuild();
