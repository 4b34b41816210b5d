#pragma once
// The form layer in one include.
//
// A form is a class that owns its controls as members (or creates them with new and an owner):
//
//   class TMyForm : public ui::TForm {
//       UI_CLASS(TMyForm)                       // class name and property registry
//   public:
//       explicit TMyForm(ui::TComponent* owner) : ui::TForm(owner) {
//           SetName("MyForm");
//           Edit1.SetName("Edit1");
//           Edit1.SetParent(this);
//           Edit1.OnChange = [this](ui::TObject*) { ... };
//       }
//       ui::TEdit Edit1{this};                  // owned by the form, named as the code names it
//   };
//   UI_DEFINE_CLASS(TMyForm, ui::TForm, {})     // in the .cpp
//
// Headless (tests), Show only sets Visible and dialogs are answered by ui::Responder; with
// ui_qt::install() forms appear as Qt windows.

#include "classes.h"
#include "clipbrd.h"
#include "comctrls.h"
#include "controls.h"
#include "dialogs.h"
#include "extctrls.h"
#include "forms.h"
#include "graphics.h"
#include "grids.h"
#include "inifiles.h"
#include "menus.h"
#include "printers.h"
#include "scope.h"
#include "stdctrls.h"
#include "sysutils.h"
#include "touch.h"
#include "ui_types.h"
#include "xlsexport.h"
