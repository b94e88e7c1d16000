#include "Base/MPGManager.h"
#include "Cursors/Cursors.h"

void LoadStatusIcons() {
    if (!g_pMPGManager)
        return;
    g_pContChem = g_pMPGManager->Get("data/cont_chem0", false);
    g_pContBio = g_pMPGManager->Get("data/cont_bio0", false);
    g_pContRadio = g_pMPGManager->Get("data/cont_radio0", false);
    g_pContBanana = g_pMPGManager->Get("data/cont_banana0", false);
}

void FreeStatusIcons() {
    for (CMPGItem** icon : {&g_pContChem, &g_pContBio, &g_pContRadio, &g_pContBanana}) {
        if (*icon && g_pMPGManager)
            g_pMPGManager->Release(*icon);
        *icon = nullptr;
    }
}
