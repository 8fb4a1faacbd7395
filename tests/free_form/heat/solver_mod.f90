! Explicit time stepping and boundary conditions for the heat equation.
module solver_mod
  use grid_mod
  implicit none
  private
  public :: step, apply_bc, refine

  ! Fixed end temperatures or a periodic rod, chosen by the arguments.
  interface apply_bc
    module procedure bc_fixed, bc_periodic
  end interface apply_bc

contains

  subroutine step(g, r)
    type(grid_t), intent(inout) :: g
    real(kind=dp), intent(in) :: r
    real(kind=dp) :: unew(g%n)
    integer :: i
    unew = g%u
    interior: do i = 2, g%n - 1
      unew(i) = g%u(i) + r*laplacian(i)
    end do interior
    g%u = clip(unew)
  contains
    real(kind=dp) function laplacian(i)
      integer, intent(in) :: i
      laplacian = g%u(i-1) - 2*g%u(i) + g%u(i+1)
    end function laplacian
  end subroutine step

  subroutine bc_fixed(g, left, right)
    type(grid_t), intent(inout) :: g
    real(kind=dp), intent(in) :: left, right
    g%u(1) = left; g%u(g%n) = right
  end subroutine

  subroutine bc_periodic(g)
    type(grid_t), intent(inout) :: g
    g%u(1) = g%u(g%n - 1)
    g%u(g%n) = g%u(2)
  end subroutine

  ! Halves the time step until the scheme is stable, then takes two steps
  ! of the smaller size.
  recursive subroutine refine(g, r, level)
    class(grid_t), intent(inout) :: g
    real(kind=dp), intent(in) :: r
    integer, intent(in) :: level
    select type (g)
    type is (grid_t)
      if (r > 0.5_dp .and. level < 8) then
        call refine(g, r/2, level + 1)
        call refine(g, r/2, level + 1)
      else
        call step(g, r)
      end if
    end select
    if (g%total() < 0) stop 'refine: negative heat'
  end subroutine refine

end module solver_mod
