import { useLocation, useNavigate } from "react-router";
import { Tabs, TabsList, TabsTrigger } from "@/components/ui/tabs";

const tabs = [
  { value: "/notes", label: "Notes" },
  { value: "/sessions", label: "Study Sessions" },
] as const;

/** The two page tabs at the bottom of the left panel; any path but "/sessions" shows Notes. */
export function NavTabs() {
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const active = tabs.some((tab) => tab.value === pathname) ? pathname : "/notes";

  const change = (value: string) => {
    if (value === active) return;
    console.log("change menu", value);
    navigate(value);
  };

  return (
    <nav aria-label="Pages" className="w-full">
      <Tabs value={active} onValueChange={change} activationMode="manual" className="w-full">
        <TabsList className="grid w-full grid-cols-2">
          {tabs.map((tab) => (
            // The routes draw the page itself, so a tab names no panel of its own.
            <TabsTrigger key={tab.value} value={tab.value} aria-controls={undefined}>
              {tab.label}
            </TabsTrigger>
          ))}
        </TabsList>
      </Tabs>
    </nav>
  );
}
