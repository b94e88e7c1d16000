#include "World/VObject.h"

CVObject::CVObject() {
    m_iKind = 5;
    m_pType = nullptr;
}
