// The sidebar frame with a few rows beside a workspace, as the application root places it.
import '@/styles/index.css'
import { FileIcon, MountainIcon } from 'lucide-react'
import { useState } from 'react'
import { createRoot } from 'react-dom/client'
import { Separator } from '@/components/ui/separator'
import {
  Sidebar,
  SidebarContent,
  SidebarFooter,
  SidebarGroup,
  SidebarGroupContent,
  SidebarGroupLabel,
  SidebarHeader,
  SidebarMenu,
  SidebarMenuButton,
  SidebarMenuItem,
  SidebarProvider,
  SidebarTrigger,
} from '@/components/ui/sidebar'

const files = ['Morning ride', 'Lunch run', 'Evening hike']

function Frame() {
  const [open, setOpen] = useState(true)
  const [selected, setSelected] = useState(files[0])
  return (
    <SidebarProvider open={open} onOpenChange={setOpen} className="h-svh min-h-0 overflow-hidden">
      <Sidebar collapsible="icon">
        <SidebarHeader className="border-b border-sidebar-border">
          <div className="flex items-center gap-2 px-2 py-1">
            <MountainIcon className="size-5 shrink-0 text-sidebar-primary" />
            <span className="truncate text-sm font-semibold group-data-[collapsible=icon]:hidden">
              Cobblestrand
            </span>
          </div>
        </SidebarHeader>
        <SidebarContent>
          <SidebarGroup>
            <SidebarGroupLabel data-testid="group-label">Imported Files</SidebarGroupLabel>
            <SidebarGroupContent>
              <SidebarMenu>
                {files.map((name) => (
                  <SidebarMenuItem key={name}>
                    <SidebarMenuButton
                      isActive={name === selected}
                      tooltip={name}
                      onClick={() => setSelected(name)}
                    >
                      <FileIcon />
                      <span>{name}</span>
                    </SidebarMenuButton>
                  </SidebarMenuItem>
                ))}
              </SidebarMenu>
            </SidebarGroupContent>
          </SidebarGroup>
        </SidebarContent>
        <SidebarFooter className="border-t border-sidebar-border group-data-[collapsible=icon]:hidden">
          <span className="px-2 text-xs text-muted-foreground">Footer</span>
        </SidebarFooter>
      </Sidebar>
      <main data-testid="workspace" className="flex min-w-0 flex-1 flex-col">
        <header className="flex h-12 items-center gap-2 border-b px-4">
          <SidebarTrigger />
          <Separator orientation="vertical" className="h-5" />
          <span className="truncate text-sm font-medium">{selected}</span>
        </header>
        <input aria-label="Name" className="m-4 w-64 rounded-md border px-2 py-1" />
      </main>
    </SidebarProvider>
  )
}

createRoot(document.getElementById('root')!).render(<Frame />)
