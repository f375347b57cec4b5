// Scene registry of the two convertor machines; helpers pick the one their lane's cone colour needs.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

namespace shoreline {

class MachinesManager : public Component {
    SHORELINE_COMPONENT_TYPE(MachinesManager)
public:
    // The convertor machine components; typed once the machines exist.
    Ref<Component> m_BlueConvertorMachine;
    Ref<Component> m_YellowConvertorMachine;

    static void Describe(Fields<MachinesManager>& f) {
        f("m_BlueConvertorMachine", &MachinesManager::m_BlueConvertorMachine)(
            "m_YellowConvertorMachine", &MachinesManager::m_YellowConvertorMachine);
    }

    Component* GetConvertorMachine_Blue() const { return m_BlueConvertorMachine.Get(); }
    Component* GetConvertorMachine_Yellow() const { return m_YellowConvertorMachine.Get(); }
};

} // namespace shoreline
