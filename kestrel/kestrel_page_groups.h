#pragma once
// The wizard's pages by step, each step adding its pages to the sheet in the sheet's order.

class CKestrelSheet;

// 129, 137, 130, 131: welcome, script type, script and HTML file names.
void AddStartPages(CKestrelSheet& sheet);
// 145, 146, 132: the data source.
void AddSourcePages(CKestrelSheet& sheet);
// 139, 140, 141, 133, 142, 138: the category and main tables and their fields.
void AddTablePages(CKestrelSheet& sheet);
// 150, 134, 135, 136: the web sites' pages and finish.
void AddSitePages(CKestrelSheet& sheet);
// 151, 152: the CSV export.
void AddCsvPages(CKestrelSheet& sheet);
// 156, 157, 158, 159, 160: the web form.
void AddWebFormPages(CKestrelSheet& sheet);
