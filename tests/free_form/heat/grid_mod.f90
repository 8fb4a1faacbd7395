! Uniform 1-D grid of cell temperatures, with the small helpers every
! part of the solver needs.
module grid_mod
  implicit none
  private
  public :: grid_t, grid_init, cell_count, clip

  integer, parameter, public :: dp = kind(1.0d0)

  type :: grid_t
    integer :: n = 0
    real(kind=dp) :: dx = 1.0_dp
    real(kind=dp), allocatable :: u(:)
  contains
    procedure :: reset => grid_reset
    procedure :: total
  end type grid_t

contains

  subroutine grid_init(g, n)
    type(grid_t), intent(out) :: g
    integer, intent(in) :: n
    g%n = n; g%dx = 1.0_dp / n
    allocate (g%u(n))
    call grid_reset(g)
  end subroutine grid_init

  subroutine grid_reset(self)
    class(grid_t), intent(inout) :: self
    integer :: i
    do i = 1, cell_count(self)
      self%u(i) = merge(1.0_dp, 0.0_dp, i <= self%n / 2)   ! hot left half
    end do
  end subroutine grid_reset

  real(kind=dp) function total(self)
    class(grid_t), intent(in) :: self
    total = sum(clip(self%u)) * self%dx
  end function total

  pure integer function cell_count(g)
    class(grid_t), intent(in) :: g
    cell_count = 0
    if (allocated(g%u)) cell_count = size(g%u)
  end function

  ! Keeps round-off from pushing a temperature out of [0, 1].
  elemental real(kind=8) function clip(x)
    real(kind=8), intent(in) :: x
    clip = min(1.0d0, max(0.0d0, x))
  end function clip

end module grid_mod
