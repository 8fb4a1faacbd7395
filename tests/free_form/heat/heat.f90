! HEAT: a rod with a hot left half cools between two fixed end
! temperatures; every fourth step one row of temperatures is printed.
program heat
  use grid_mod
  use solver_mod
  implicit none

  interface
    subroutine write_row(step_no, u)
      import :: dp
      integer, intent(in) :: step_no
      real(kind=dp), intent(in) :: u(:)
    end subroutine write_row
  end interface

  type(grid_t) :: g
  real(kind=dp) :: r, e0
  integer :: it, nsteps

  print '(a)', 'heat: explicit scheme on a uniform grid; total(u) must stay within &
               &half of its start (or the run stops!)'
  call grid_init(g, 16); call g%reset()
  r = 0.4_dp; nsteps = 40
  e0 = g%total()
  if (nsteps <= 0) go to 90

  sweep: do it = 1, nsteps
    call apply_bc(g, 1.0_dp, 0.0_dp)
    call refine(g, r, &   ! r above 1/2 is refined
                0)
    IF (mod(it, 4) == 0) Call write_row(it, g%u)
    check: if (abs(g%total() - e0) > 0.5_dp*e0) then
      call report(it)
      exit sweep
    end if check
  enddo sweep
90 call report(nsteps)
  write (*, 100) cell_count(g)
100 format ('cells: ', i4)

contains

  subroutine report(k)
    integer, intent(in) :: k
    write (*, '(a, i4, a, f8.4)') 'after', k, ' steps the heat is', g%total()
  end subroutine report

end program heat
