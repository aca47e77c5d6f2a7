/*
 * Manages the process-wide window pointers through which the windows reach one another, so the
 * forms must all exist before their events are handled.
 */
#include "console/Startup.h"

#include "console/Unit1.h"
#include "console/Unit3.h"
#include "console/Unit4.h"
#include "console/Unit5.h"
#include "link/Unit2.h"
#include "platform/vcl/Application.h"
#include "schedules/Unit6.h"

void CreateForms() {
    vcl::Application::CreateForm(Form1);
    vcl::Application::CreateForm(Form2);
    vcl::Application::CreateForm(Form3);
    vcl::Application::CreateForm(Form4);
    vcl::Application::CreateForm(Form5);
    vcl::Application::CreateForm(Form6);
}

namespace {
// Taking the pointer by reference nulls the global itself; a form that is already null passes
// harmlessly.
template <typename T> void Destroy(T*& form) {
    delete form;
    form = nullptr;
}
} // namespace

void DestroyForms() {
    Destroy(Form6);
    Destroy(Form5);
    Destroy(Form4);
    Destroy(Form3);
    Destroy(Form2);
    Destroy(Form1);
    vcl::Application::SetMainForm(nullptr);
    ReceiveBuffer.clear();
    ReceivedFrame.clear();
}
