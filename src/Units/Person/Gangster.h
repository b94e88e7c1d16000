#pragma once
#include "Units/Person/Person.h"

// The person of role 4: an armed hostile person. Its behaviour comes with its own work.
class CGangster : public CPerson {
public:
    using CPerson::CPerson;
    ~CGangster() override = default;
};
