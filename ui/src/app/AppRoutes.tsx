import { Route, Routes } from "react-router";
import { TooltipProvider } from "@/components/ui/tooltip";
import { NotesPage } from "@/features/notes/NotesPage";
import { SessionsPage } from "@/features/sessions/SessionsPage";
import { NotFoundPage } from "./NotFoundPage";

export function AppRoutes() {
  return (
    <TooltipProvider delayDuration={0}>
      <Routes>
        <Route path="/">
          <Route index element={<NotesPage />} />
          <Route path="notes" element={<NotesPage />} />
          <Route path="sessions" element={<SessionsPage />} />
          <Route path="*" element={<NotFoundPage />} />
        </Route>
      </Routes>
    </TooltipProvider>
  );
}
