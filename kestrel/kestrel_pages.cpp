// Every page of the wizard, step by step in the sheet's order; the pages themselves stand in one
// file per step (kestrel_*_pages.cpp).
#include "kestrel/kestrel_pages.h"

#include "kestrel/kestrel_page_groups.h"

void AddKestrelPages(CKestrelSheet& sheet) {
    AddStartPages(sheet);
    AddSourcePages(sheet);
    AddTablePages(sheet);
    AddSitePages(sheet);
    AddCsvPages(sheet);
    AddWebFormPages(sheet);
}
